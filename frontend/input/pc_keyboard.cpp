// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/input/pc_keyboard.h"

#include <atomic>

#include "frontend/input/held_keys.h"
#include "frontend/input/key_tracker.h"
#include "hardware/timing.h"

namespace {

bool keyDown[pcKeyCount];

// The PcKey each physical key pressed, until its release.
bool physicalDown[physicalKeyCount];
PcKey physicalKey[physicalKeyCount];

// Alt is down alone: nothing has come between since its press.
bool altAlone = false;

std::atomic<bool> turbo{false};

bool known(PcKey key) { return static_cast<uint8_t>(key) < pcKeyCount; }

bool hardwareMode() { return timingMode() == TimingMode::Hardware; }

uint8_t alphaIndex() { return keyIndexForPcKey(PcKey::Alt); }

}  // namespace

bool pcKeyPressed(PcKey key) {
    if (key == turboPcKey && hardwareMode()) {
        setTurboHeld(true);
        return true;
    }
    uint8_t index = keyIndexForPcKey(key);
    if (!known(key) || index >= keyCount) return false;
    bool& down = keyDown[static_cast<uint8_t>(key)];
    if (!down && hardwareMode()) holdCalculatorKey(index);
    else if (!down) keyTracker.pressKey(index);
    down = true;
    return true;
}

bool pcKeyReleased(PcKey key) {
    if (key == turboPcKey && hardwareMode()) {
        setTurboHeld(false);
        return true;
    }
    uint8_t index = keyIndexForPcKey(key);
    if (!known(key) || index >= keyCount) return false;
    bool& down = keyDown[static_cast<uint8_t>(key)];
    if (hardwareMode()) {
        if (down) letGoOfCalculatorKey(index);
    } else {
        keyTracker.releaseKey(index);
    }
    down = false;
    return true;
}

// In the hardware mode each PC key down holds its calculator key: all of them are let go.
void forgetPcKeys() {
    altInterrupted();
    setTurboHeld(false);
    for (uint8_t k = 0; k < pcKeyCount; ++k)
        if (keyDown[k] && hardwareMode()) letGoOfCalculatorKey(keyIndexForPcKey(PcKey(k)));
    for (bool& down : keyDown) down = false;
    for (bool& down : physicalDown) down = false;
    letGoOfPcKeys();
}

void letGoOfPcKeys() {
    if (keyTracker.buttonHeld()) keyTracker.release();
}

bool physicalKeyPressed(uint32_t code, PcKey key) {
    if (code >= physicalKeyCount) return pcKeyPressed(key);
    if (physicalDown[code]) return true;  // the PC's auto-repeat
    if (!pcKeyPressed(key)) return false;
    physicalDown[code] = true;
    physicalKey[code] = key;
    return true;
}

bool physicalKeyHeld(uint32_t code) { return code < physicalKeyCount && physicalDown[code]; }

bool physicalKeyReleased(uint32_t code) {
    if (!physicalKeyHeld(code)) return false;
    physicalDown[code] = false;
    return pcKeyReleased(physicalKey[code]);
}

// In the hardware mode the keypad reads ALPHA while Alt alone is down: a press and release at
// Alt's release would last no time at all.
void altPressed() {
    if (altAlone || alphaIndex() >= keyCount) return;
    altAlone = true;
    if (hardwareMode()) holdCalculatorKey(alphaIndex());
    else frontEndHost.showKey(alphaIndex(), KeyLook::Pressed);
}

void altReleased() {
    if (!altAlone) return;
    altAlone = false;
    if (hardwareMode()) {
        letGoOfCalculatorKey(alphaIndex());
        return;
    }
    keyTracker.pressKey(alphaIndex());
    keyTracker.releaseKey(alphaIndex());
}

// ALPHA keeps its pressed look when the mouse or the keyboard holds it itself.
void altInterrupted() {
    if (!altAlone) return;
    altAlone = false;
    if (hardwareMode()) {
        letGoOfCalculatorKey(alphaIndex());
        return;
    }
    if (!(keyTracker.buttonHeld() && keyTracker.rectIndex() == alphaIndex()))
        frontEndHost.showKey(alphaIndex(), KeyLook::Raised);
}

void setTurboHeld(bool held) { turbo.store(held); }
bool turboHeld() { return turbo.load(); }
