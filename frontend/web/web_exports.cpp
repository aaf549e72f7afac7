// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calls the page's script makes into the calculator (the names it finds with a leading
// underscore on the module). Everything runs on the browser's one thread, between the page's
// animation frames and events. Texts come back as NUL-terminated strings that stay valid until
// the next call that returns one; bytes as a pointer into the module's memory, with their count
// from lastBytesSize.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/control_word.h"
#include "core/registers.h"
#include "core/state_image.h"
#include "frontend/capture/capture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/host/host_services.h"
#include "frontend/input/key_table.h"
#include "frontend/input/key_tracker.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/illegal_opcode_report.h"
#include "frontend/session/timing_session.h"
#include "frontend/skin/skin_layout.h"
#include "frontend/web/dom_keys.h"
#include "frontend/web/web_files.h"
#include "frontend/web/web_host.h"
#include "frontend/web/web_machine.h"
#include "hardware/lcd.h"
#include "hardware/timing.h"

namespace {

std::string message;
std::vector<uint8_t> bytes;
LcdView view;
uint32_t pixels[lcdWidth * lcdHeight];
uint8_t state[sizeof(StateFile)];

const char* say(std::string text) {
    message = std::move(text);
    return message.c_str();
}

// The picture's colours: 0 grey-green (dark pixels on the panel), 1 classic (white on black).
LcdColours coloursOf(int scheme) {
    return scheme == 1 ? LcdColours{0xFFFFFF, 0x000000} : LcdColours{0x1E2226, 0x96A68A};
}

// A file of the page's folder, whole, into `bytes`; removed afterwards.
bool takeFile(const char* name) {
    readFile(name, bytes);
    std::remove(name);
    return !bytes.empty();
}

constexpr char screenshotName[] = "screenshot.png";
constexpr char recordingName[] = "recording.gif";
unsigned recordingScheme = 0;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void abacoreInit() {
    prepareWebMachine();
    installFrontEndHost(webHost());
    onTimerPeriod = sampleLcdPeriod;  // the hardware mode's shades
}

// ---- the firmware and the state ----

EMSCRIPTEN_KEEPALIVE const char* abacoreCheckRom(const char* name, const uint8_t* rom,
                                                 size_t size) {
    return say(checkRomBytes(name, rom, size));
}

// rom nullptr: the demo. state nullptr: afresh.
EMSCRIPTEN_KEEPALIVE const char* abacoreStart(const uint8_t* rom, size_t romSize,
                                              const char* romName, const uint8_t* saved,
                                              size_t savedSize, const char* stateName) {
    keyTracker = KeyTracker();
    forgetPcKeys();
    return say(startWebMachine(rom, romSize, romName, saved, savedSize, stateName));
}

EMSCRIPTEN_KEEPALIVE int abacoreRunning() { return webMachineRunning() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int abacoreIsDemo() { return webMachineIsDemo() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const uint8_t* abacoreState() {
    return webStateBytes(state) ? state : nullptr;
}
EMSCRIPTEN_KEEPALIVE size_t abacoreStateSize() { return sizeof state; }

EMSCRIPTEN_KEEPALIVE const char* abacoreLoadState(const char* name, const uint8_t* saved,
                                                  size_t size) {
    return say(loadWebState(name, saved, size));
}

// ---- running ----

// The processor for about `budget` T-states: 0 spent, 1 asleep, 5 illegal opcode (the
// calculator has stopped for good then).
EMSCRIPTEN_KEEPALIVE int abacoreRun(uint32_t budget) {
    if (!webMachineRunning()) return 1;
    return static_cast<int>(runSlice(budget));
}

// The 50 ms tick: the key tracker's next key, else a repaint request.
EMSCRIPTEN_KEEPALIVE void abacoreTick() {
    if (!webMachineRunning()) return;
    onTimer();
    if (gifRecordingActive()) {
        takeLcdView(view, coloursOf(recordingScheme));
        recordGifView(view);
    }
}

// 0 key events, 1 the hardware timer.
EMSCRIPTEN_KEEPALIVE void abacoreSetTiming(int mode) {
    const TimingMode wanted = mode == 1 ? TimingMode::Hardware : TimingMode::KeyEvents;
    if (wanted == timingMode()) return;
    changeTimingMode(wanted);
    if (controlWord.load() == ControlHalt) controlWord.store(ControlNone);
    forgetSleep();
}
// F9 held: the hardware timer runs unlimited meanwhile.
EMSCRIPTEN_KEEPALIVE int abacoreTurbo() { return turboHeld() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int abacoreTiming() { return timingMode() == TimingMode::Hardware ? 1 : 0; }

// What the LCD shows, 128 x 64 pixels 0xAARRGGBB: the picture in the scheme's colours, or in
// the hardware mode its grey shades at the contrast.
EMSCRIPTEN_KEEPALIVE const uint32_t* abacoreLcdPixels(int scheme) {
    takeLcdView(view, coloursOf(scheme));
    expandLcdView(view, lcdWidth, lcdHeight, pixels, lcdWidth, 0xFF000000);
    return pixels;
}
EMSCRIPTEN_KEEPALIVE int abacoreTakeRepaint() { return takeRepaintRequest() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE uint32_t abacoreContrast() { return lcdContrast(); }

// ---- the mouse, touch and the keyboard (the GTK skin's picture coordinates) ----

EMSCRIPTEN_KEEPALIVE void abacorePress(int x, int y) {
    altInterrupted();
    keyTracker.press(tableXOf(gtkSkin, x), y);
}
EMSCRIPTEN_KEEPALIVE void abacoreTrack(int x, int y) { keyTracker.track(tableXOf(gtkSkin, x), y); }
EMSCRIPTEN_KEEPALIVE void abacoreRelease() { keyTracker.release(); }

// A key's press: `key` is the event's key, `code` the page's number for its physical key.
// 1 when it pressed a calculator key (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int abacoreKeyDown(uint32_t code, const char* key) {
    std::optional<PcKey> pcKey = pcKeyForDomKey(key);
    if (!pcKey) {
        altInterrupted();
        return 0;
    }
    if (*pcKey == PcKey::Alt) {
        altPressed();
        return 1;
    }
    altInterrupted();
    return physicalKeyPressed(code, *pcKey) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int abacoreKeyUp(uint32_t code, const char* key) {
    std::optional<PcKey> pcKey = pcKeyForDomKey(key);
    if (pcKey && *pcKey == PcKey::Alt) {
        altReleased();
        return 1;
    }
    return physicalKeyReleased(code) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void abacoreForgetKeys() {
    forgetPcKeys();
    keyTracker.release();
}

// The key shown pressed (keyCount: none) and a key's rectangle in the picture, side 0 left,
// 1 top, 2 right, 3 bottom.
EMSCRIPTEN_KEEPALIVE int abacorePressedKey() { return keyShownPressed(); }
EMSCRIPTEN_KEEPALIVE int abacoreKeyCount() { return keyCount; }
EMSCRIPTEN_KEEPALIVE int abacoreKeyEdge(int index, int side) {
    if (index < 0 || index >= keyCount) return 0;
    const KeyBounds b = pictureBoundsOf(gtkSkin, keyRects[index].bounds);
    const int32_t edges[] = {b.left, b.top, b.right, b.bottom};
    return side >= 0 && side < 4 ? edges[side] : 0;
}
EMSCRIPTEN_KEEPALIVE const char* abacoreKeyName(int index) {
    return index >= 0 && index < keyCount ? keyRects[index].name : "";
}

// ---- capture: the files are made in the page's folder and handed out whole ----

// The screenshot as a PNG (abacoreLastBytesSize bytes), or nullptr with the reason in
// abacoreMessage.
EMSCRIPTEN_KEEPALIVE const uint8_t* abacoreScreenshotPng(unsigned scale, int scheme) {
    takeLcdView(view, coloursOf(scheme));
    if (!saveLcdView(screenshotName, view, scale)) {
        say(captureFailureMessage());
        return nullptr;
    }
    say(takeFile(screenshotName) ? "" : "The screenshot could not be read back.");
    return bytes.empty() ? nullptr : bytes.data();
}
EMSCRIPTEN_KEEPALIVE size_t abacoreLastBytesSize() { return bytes.size(); }

// "" when the recording started, else why not.
EMSCRIPTEN_KEEPALIVE const char* abacoreGifStart(unsigned scale, int scheme) {
    recordingScheme = scheme;
    takeLcdView(view, coloursOf(scheme));
    if (startGifView(recordingName, view, scale)) return say("");
    return say(captureFailureMessage());
}
EMSCRIPTEN_KEEPALIVE int abacoreGifActive() { return gifRecordingActive() ? 1 : 0; }

// The finished recording, or nullptr with the reason in abacoreMessage.
EMSCRIPTEN_KEEPALIVE const uint8_t* abacoreGifStop() {
    bytes.clear();
    if (!stopGifRecording()) {
        say(captureFailureMessage());
        return nullptr;
    }
    say(takeFile(recordingName) ? "" : "The recording could not be read back.");
    return bytes.empty() ? nullptr : bytes.data();
}

EMSCRIPTEN_KEEPALIVE const char* abacoreMessage() { return message.c_str(); }

// "Illegal Z80 opcode at PC 0x...", after abacoreRun gave 5.
EMSCRIPTEN_KEEPALIVE const char* abacoreIllegalReport() {
    char report[illegalOpcodeReportCapacity];
    formatIllegalOpcodeReport(regs.pc, report);
    return say(report);
}

}  // extern "C"
