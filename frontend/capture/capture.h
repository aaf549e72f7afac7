// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Screen capture for every program: a still picture of the LCD as a PNG file, and a recording
// of it as an animated GIF, in the program's colours at a scale of 1 to 8 (default 3). The
// files go through the machine files' safe writing (hardware/machine_files.h, the platform's
// calls behind hardware/file_host.h): each is written under a name of its own beside the
// chosen one and put in its place whole, so that a failure (a folder that cannot be written,
// a full disk, a name too long) leaves nothing under the chosen name and whatever stood there
// before. All of it runs on the window thread.
//
// A host's use, for a menu of Save screenshot, Copy screen and Record GIF:
//   save:   copyLcdPicture(picture); the user picks a file (default captureFileName(
//           localCaptureTime(), ".png") in the Pictures folder); saveLcdScreenshot(...);
//           on false show captureFailureMessage().
//   copy:   encodeLcdPng (frontend/capture/picture_encoding.h) gives the same picture for
//           a clipboard that takes PNG, expandLcdPicture (frontend/capture/lcd_picture.h)
//           its pixels otherwise.
//   record: startGifRecording(name, picture, ...) once the user has picked the file; then on
//           every 50 ms tick, after onTimer, recordGifTick(picture as it is now);
//           stopGifRecording() when the user stops it and when the window closes. Any of the
//           three that returns false has ended the recording (nothing is left under the name)
//           and left its reason in captureFailureMessage(). Show "REC" while
//           gifRecordingActive().

#include <cstdint>
#include <string>

#include "frontend/capture/picture_encoding.h"
#include "hardware/lcd.h"

inline constexpr unsigned defaultPictureScale = 3;

// The Windows program's colours, white lit pixels on black; the headless runner's as well.
inline constexpr LcdColours whiteOnBlack{0xFFFFFF, 0x000000};

// A local time of day to a second, for file names.
struct CaptureTime {
    int year;    // 2024
    int month;   // 1-12
    int day;     // 1-31
    int hour;    // 0-23
    int minute;  // 0-59
    int second;  // 0-60
};

// The clock's local time now (std::localtime).
CaptureTime localCaptureTime();

// "abacore-YYYYMMDD-HHMMSS" and the extension (".png", ".gif"): the default name of a capture.
std::string captureFileName(const CaptureTime& time, const char* extension);

// Writes the picture as a PNG to fileName; false, with captureFailureMessage set, when the
// file could not be written whole (the name then holds what it held before).
bool saveLcdScreenshot(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale,
                       LcdColours colours);

// The same for a picture of shades (frontend/session/lcd_shades.h), each an index into `colours`
// (colourCount entries, 1 to 256).
bool saveShadeScreenshot(const char* fileName, const uint8_t (&shades)[lcdPixels], unsigned scale,
                         const uint32_t* colours, unsigned colourCount);

// Starts a recording into fileName (its new file beside it) with `picture` as its first frame,
// shown from now on; a recording already running is stopped first. False when the file
// cannot be made (the reason in captureFailureMessage) or the scale is not 1 to 8.
bool startGifRecording(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale,
                       LcdColours colours);
// A recording of shades, their colours the table `colours` of 2 to 8 entries (shadeCount
// for the grey shades of frontend/lcd_shades.h).
bool startGifShadeRecording(const char* fileName, const uint8_t (&shades)[lcdPixels],
                            unsigned scale, const uint32_t* colours, unsigned colourCount);
// One timer tick of 50 ms has passed and the LCD shows `picture`: a picture that differs from
// the last one ends its frame, whose delay is then known (the ticks it was shown, 5
// hundredths of a second each) and which is written out. Does nothing while no recording runs.
// False when a write failed: the recording is over, its file removed.
// Either kind of picture goes into either kind of recording (the timing mode may change while
// it runs): a plain picture's lit pixels take the table's last colour; in a recording of two
// colours a shade is lit when it is past half of greySamples.
bool recordGifTick(const uint8_t (&picture)[lcdBytes]);
bool recordGifShadeTick(const uint8_t (&shades)[lcdPixels]);
// Ends the recording: the last frame (shown at least one tick) and the trailer are written,
// the file flushed and put in place under its name. False when that failed (the file is
// removed, the name left as it was) or no recording ran.
bool stopGifRecording();
// Ends the recording without keeping it: the new file is removed.
void discardGifRecording();
bool gifRecordingActive();
// The name the running (or last) recording writes to.
const char* gifRecordingName();
// How many frames the running (or last) recording has written or holds.
uint32_t gifRecordingFrames();

// The sentence for the user about the last failure of a capture, naming the file and the
// reason: "The screenshot could not be saved to NAME: the disk is full." Set by a call that
// returned false, cleared by the next saveLcdScreenshot, startGifRecording or
// stopGifRecording.
const char* captureFailureMessage();
