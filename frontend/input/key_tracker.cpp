// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/input/key_tracker.h"

#include "frontend/input/held_keys.h"
#include "frontend/input/key_table.h"
#include "hardware/lcd.h"
#include "hardware/ports.h"
#include "hardware/timing.h"

KeyTracker keyTracker;

// rectIndex_ keeps its initial 0 (it names a key only after a press).
KeyTracker::KeyTracker()
    : pending_{},
      pendingFirst_(0),
      pendingCount_(0),
      keyCode_(0),
      repeatCount_(0),
      buttonHeld_(false),
      heldWaiting_(false),
      repeating_(false),
      active_(false) {}

// The oldest waiting press first. When the held key's own press comes out, a repeatable key
// goes on repeating: 0 on the next seven ticks, then its code on every tick.
uint8_t KeyTracker::nextKeyCode() {
    if (pendingCount_ > 0) {
        uint8_t code = pending_[pendingFirst_];
        pendingFirst_ = uint8_t((pendingFirst_ + 1) % pendingCapacity);
        --pendingCount_;
        if (pendingCount_ == 0 && heldWaiting_) {
            heldWaiting_ = false;
            repeating_ = isRepeatable(code);
            repeatCount_ = 1;
        }
        active_ = pendingCount_ > 0 || repeating_;
        return code;
    }
    if (!repeating_) {
        active_ = false;
        return 0;
    }
    if (repeatCount_ < repeatDelayTicks) {
        ++repeatCount_;
        return 0;
    }
    return keyCode_;
}

void KeyTracker::press(int32_t x, int32_t y) { pressKey(findKeyRect(x, y)); }

// A full queue makes room by dropping its oldest press.
void KeyTracker::queuePress(uint8_t code) {
    if (pendingCount_ == pendingCapacity) {
        pendingFirst_ = uint8_t((pendingFirst_ + 1) % pendingCapacity);
        --pendingCount_;
    }
    pending_[(pendingFirst_ + pendingCount_) % pendingCapacity] = code;
    ++pendingCount_;
}

// A press that hits no key changes nothing while another key is held. A press while another
// key is still held (the mouse's release never came, or the keyboard pressed a second key)
// releases that key first, as two clicks would.
void KeyTracker::pressKey(uint8_t index) {
    if (index >= keyCount) {
        if (!buttonHeld_) rectIndex_ = keyCount;
        return;
    }
    if (buttonHeld_ && rectIndex_ != index) release();
    if (timingMode() == TimingMode::Hardware) {  // the keypad reads the key while it is held
        if (buttonHeld_) return;
        rectIndex_ = index;
        buttonHeld_ = true;
        holdCalculatorKey(index);
        return;
    }
    rectIndex_ = index;
    const KeyRect& key = keyRects[rectIndex_];
    frontEndHost.showKey(rectIndex_, KeyLook::Pressed);
    if (lcdEnabled()) {
        endHold();
        queuePress(key.code);
        keyCode_ = key.code;
        buttonHeld_ = true;
        heldWaiting_ = true;
        active_ = true;
    } else if (key.code == onKeyCode) {
        runOnSequence();
    }
}

void KeyTracker::release() {
    if (timingMode() == TimingMode::Hardware) {
        if (buttonHeld_) letGoOfCalculatorKey(rectIndex_);
        buttonHeld_ = false;
        return;
    }
    if (rectIndex_ < keyCount) frontEndHost.showKey(rectIndex_, KeyLook::Raised);
    endHold();
}

// A press still waiting stays queued, so that a quick click or tap (an arrow or DEL too) is
// delivered once in its turn; a repeating key stops.
void KeyTracker::endHold() {
    if (!buttonHeld_) return;
    buttonHeld_ = false;
    heldWaiting_ = false;
    repeating_ = false;
    active_ = pendingCount_ > 0;
}

// A key pressed with the LCD off (ON's sequence, or any other key, which delivers nothing) is
// not held, but is drawn pressed until its release.
void KeyTracker::releaseKey(uint8_t index) {
    if (index != rectIndex_ || index >= keyCount) return;
    if (buttonHeld_) release();
    else frontEndHost.showKey(index, KeyLook::Raised);
}

// Dragging off the held key releases it; coming back does not press it again.

void KeyTracker::track(int32_t x, int32_t y) {
    if (!buttonHeld_) return;
    if (rectIndex_ < keyCount && contains(keyRects[rectIndex_].bounds, x, y)) return;
    release();
}

// With the LCD off the firmware waits for ON through interrupts: one with ON down, then seven
// with no key, 15 ms apart. The window thread does nothing else meanwhile.
void KeyTracker::runOnSequence() {
    deliverKey(onKeyCode);
    for (uint32_t i = 1; i < onSequenceInterrupts; ++i) {
        frontEndHost.pauseOnSequence(onSequenceWaitMilliseconds);
        deliverKey(0);
    }
}

void deliverKey(uint8_t code) {
    pressedKey.exchange(code);
    postRequest(ControlInterrupt);
}
