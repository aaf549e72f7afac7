// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/capture/capture.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "frontend/session/emulation_control.h"
#include "frontend/session/lcd_shades.h"
#include "hardware/machine_files.h"

namespace {

std::string failureMessage;

// "BEGIN NAME: REASON." or, with no reason known, "BEGIN NAME."
void fail(const char* begin, const char* name) {
    const char* reason = saveFailureReason();
    failureMessage = std::string(begin) + " " + name + (*reason ? ": " : "") + reason + ".";
}

// One tick of the timer in GIF's hundredths of a second; a frame's delay is a 16-bit count
// of them, so a still longer than maxFrameTicks is split into frames.
constexpr uint32_t centisecondsPerTick = timerPeriodMilliseconds / 10;
constexpr uint32_t maxFrameTicks = 0xFFFF / centisecondsPerTick;
static_assert(timerPeriodMilliseconds % 10 == 0);

struct GifRecording {
    bool active = false;
    FileReplacement file;
    unsigned scale = defaultPictureScale;
    unsigned colourCount = 2;    // of the colour table: a shade is an index into it
    uint8_t written[lcdPixels];  // the shades of the last frame written
    bool anyWritten = false;     // ... if there is one
    uint8_t shown[lcdPixels];    // the shades on the LCD now, its frame still open
    uint32_t shownTicks = 0;     // the ticks it has been shown so far
    uint32_t frames = 0;         // frames written, and the open one
    std::vector<uint8_t> bytes;  // what goes out next
};

GifRecording recording;

// Writes what the recording has gathered; on a failure the recording is over.
bool flushRecording() {
    const bool done =
        writeReplacement(recording.file, recording.bytes.data(), recording.bytes.size());
    recording.bytes.clear();
    if (!done) {
        recording.active = false;
        fail("The recording was stopped, and nothing was saved to", recording.file.name);
    }
    return done;
}

// The open frame goes out with the delay of the ticks it was shown (at least one).
void closeFrame() {
    const uint32_t ticks = recording.shownTicks > 0 ? recording.shownTicks : 1;
    appendGifShadeFrame(recording.bytes, recording.shown,
                        recording.anyWritten ? recording.written : nullptr, recording.scale,
                        static_cast<uint16_t>(ticks * centisecondsPerTick), recording.colourCount);
    std::memcpy(recording.written, recording.shown, lcdPixels);
    recording.anyWritten = true;
    recording.shownTicks = 0;
}

// A plain picture as the recording's shades: its first colour dark, its last lit.
void shadesOfBits(const uint8_t (&picture)[lcdBytes], uint8_t (&shades)[lcdPixels]) {
    const auto lit = static_cast<uint8_t>(recording.colourCount - 1);
    for (uint32_t i = 0; i < lcdPixels; ++i)
        shades[i] = (picture[i / 8] >> (7 - i % 8) & 1) ? lit : 0;
}

bool savePng(const char* fileName, const std::vector<uint8_t>& png, unsigned scale) {
    if (!png.empty() && writeWholeFile(fileName, png.data(), png.size()) == 1) return true;
    if (png.empty()) {
        failureMessage = std::string("The screenshot could not be made at ") +
                         std::to_string(scale) + " times the LCD's size.";
        return false;
    }
    fail("The screenshot could not be saved to", fileName ? fileName : "");
    return false;
}

bool startRecording(const char* fileName, unsigned scale, const uint32_t* colours,
                    unsigned colourCount) {
    if (recording.active) stopGifRecording();
    failureMessage.clear();
    if (scale < minPictureScale || scale > maxPictureScale) {
        failureMessage = "A recording is made at 1 to 8 times the LCD's size.";
        return false;
    }
    if (colourCount < 2 || colourCount > 8) {
        failureMessage = "A recording has 2 to 8 colours.";
        return false;
    }
    if (!startReplacement(recording.file, fileName)) {
        fail("The recording could not be started in", fileName ? fileName : "");
        return false;
    }
    recording.active = true;
    recording.scale = scale;
    recording.colourCount = colourCount;
    recording.anyWritten = false;
    recording.shownTicks = 0;
    recording.frames = 1;
    recording.bytes.clear();
    appendGifShadeStart(recording.bytes, scale, colours, colourCount);
    return true;
}

bool recordShown(const uint8_t (&shades)[lcdPixels]) {
    if (!recording.active) return true;
    ++recording.shownTicks;
    const bool changed = std::memcmp(shades, recording.shown, lcdPixels) != 0;
    if (!changed && recording.shownTicks < maxFrameTicks) return true;
    closeFrame();
    std::memcpy(recording.shown, shades, lcdPixels);
    ++recording.frames;
    return flushRecording();
}

}  // namespace

CaptureTime localCaptureTime() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local) return CaptureTime{1970, 1, 1, 0, 0, 0};
    return CaptureTime{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                       local->tm_hour,        local->tm_min,     local->tm_sec};
}

std::string captureFileName(const CaptureTime& time, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "abacore-%04d%02d%02d-%02d%02d%02d", time.year % 10000,
                  time.month % 100, time.day % 100, time.hour % 100, time.minute % 100,
                  time.second % 100);
    return std::string(name) + extension;
}

bool saveLcdScreenshot(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale,
                       LcdColours colours) {
    failureMessage.clear();
    return savePng(fileName, encodeLcdPng(picture, scale, colours), scale);
}

bool saveShadeScreenshot(const char* fileName, const uint8_t (&shades)[lcdPixels], unsigned scale,
                         const uint32_t* colours, unsigned colourCount) {
    failureMessage.clear();
    return savePng(fileName, encodeShadePng(shades, scale, colours, colourCount), scale);
}

bool startGifRecording(const char* fileName, const uint8_t (&picture)[lcdBytes], unsigned scale,
                       LcdColours colours) {
    const uint32_t table[2] = {colours.dark, colours.lit};
    if (!startRecording(fileName, scale, table, 2)) return false;
    shadesOfBits(picture, recording.shown);
    return flushRecording();
}

bool startGifShadeRecording(const char* fileName, const uint8_t (&shades)[lcdPixels],
                            unsigned scale, const uint32_t* colours, unsigned colourCount) {
    if (!startRecording(fileName, scale, colours, colourCount)) return false;
    std::memcpy(recording.shown, shades, lcdPixels);
    return flushRecording();
}

bool recordGifTick(const uint8_t (&picture)[lcdBytes]) {
    if (!recording.active) return true;
    uint8_t shades[lcdPixels];
    shadesOfBits(picture, shades);
    return recordShown(shades);
}

bool recordGifShadeTick(const uint8_t (&shades)[lcdPixels]) {
    if (!recording.active) return true;
    if (recording.colourCount == 2) {  // a plain recording: lit where the shade is past half
        uint8_t plain[lcdPixels];
        for (uint32_t i = 0; i < lcdPixels; ++i) plain[i] = shades[i] * 2 > greySamples ? 1 : 0;
        return recordShown(plain);
    }
    return recordShown(shades);
}

bool stopGifRecording() {
    if (!recording.active) return false;
    failureMessage.clear();
    closeFrame();
    appendGifEnd(recording.bytes);
    if (!flushRecording()) return false;
    recording.active = false;
    if (finishReplacement(recording.file)) return true;
    fail("The recording could not be saved to", recording.file.name);
    return false;
}

void discardGifRecording() {
    if (!recording.active) return;
    discardReplacement(recording.file);
    recording.active = false;
    recording.bytes.clear();
}

bool gifRecordingActive() { return recording.active; }
const char* gifRecordingName() { return recording.file.name; }
uint32_t gifRecordingFrames() { return recording.frames; }

const char* captureFailureMessage() { return failureMessage.c_str(); }
