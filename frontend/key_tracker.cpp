#include "frontend/key_tracker.h"

#include "frontend/emulation_control.h"
#include "frontend/key_table.h"
#include "hardware/lcd.h"
#include "hardware/ports.h"

KeyTracker keyTracker;

// rectIndex_ keeps its initial 0 (it names a key only after a press).
KeyTracker::KeyTracker() : keyCode_(0), repeatCount_(0), buttonHeld_(false), active_(false) {}

// A held repeatable key gives its code on the first tick, 0 on the next seven, then its code
// on every tick. Any other key (and a repeatable one no longer held) is delivered once.
// A code of 0 counts as repeatable here, as the release's test does.
uint8_t KeyTracker::nextKeyCode() {
    if (isRepeatable(keyCode_) && buttonHeld_) {
        if (repeatCount_ < repeatDelayTicks) {
            ++repeatCount_;
            return repeatCount_ == 1 ? keyCode_ : 0;
        }
        return keyCode_;
    }
    uint8_t code = keyCode_;
    keyCode_ = 0;
    active_ = false;
    return code;
}

void KeyTracker::press(int32_t x, int32_t y) { pressKey(findKeyRect(x, y)); }

// The repeat count is left as it is: only the release of a repeatable key resets it. A press
// that hits no key changes nothing while another key is held; a press of another key first
// releases the held one, as two clicks would.
void KeyTracker::pressKey(uint8_t index) {
    if (index >= keyCount) {
        if (!buttonHeld_) rectIndex_ = keyCount;
        return;
    }
    if (buttonHeld_ && rectIndex_ != index) release();
    rectIndex_ = index;
    const KeyRect& key = keyRects[rectIndex_];
    frontEndHost.showKey(rectIndex_, KeyLook::Pressed);
    if (lcdEnabled()) {
        buttonHeld_ = true;
        active_ = true;
        keyCode_ = key.code;
    } else if (key.code == onKeyCode) {
        runOnSequence();
    }
}

// An ordinary key still waiting stays active, so that a quick click is delivered on the next
// tick; a repeatable one is dropped.
void KeyTracker::release() {
    if (rectIndex_ < keyCount) frontEndHost.showKey(rectIndex_, KeyLook::Raised);
    buttonHeld_ = false;
    if (isRepeatable(keyCode_)) {
        repeatCount_ = 0;
        keyCode_ = 0;
        active_ = false;
    }
}

// Dragging off the held key releases it; coming back does not press it again.
void KeyTracker::releaseKey(uint8_t index) {
    if (buttonHeld_ && index == rectIndex_) release();
}

void KeyTracker::track(int32_t x, int32_t y) {
    if (!buttonHeld_) return;
    if (rectIndex_ < keyCount && contains(keyRects[rectIndex_].bounds, x, y)) return;
    release();
}

// With the LCD off the firmware waits for ON through interrupts: one with ON down, then seven
// with no key, 15 ms apart. The window thread does nothing else meanwhile.
void KeyTracker::runOnSequence() {
    pressedKey.exchange(onKeyCode);
    postRequest(ControlInterrupt);
    for (uint32_t i = 1; i < onSequenceInterrupts; ++i) {
        frontEndHost.sleepMilliseconds(onSequenceWaitMilliseconds);
        pressedKey.exchange(0);
        postRequest(ControlInterrupt);
    }
}
