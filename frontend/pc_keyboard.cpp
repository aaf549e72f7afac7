/*
 * Keeps one down flag per PC key, so that a press reaches the calculator only when the flag goes
 * up. The timing mode, read afresh at each event, picks the receiver: held calculator keys or
 * keyTracker.
 */
#include "frontend/pc_keyboard.h"

#include "frontend/held_keys.h"
#include "frontend/key_tracker.h"
#include "frontend/timing_session.h"

namespace {

bool keyDown[pcKeyCount];

bool known(PcKey key) { return static_cast<uint8_t>(key) < pcKeyCount; }

bool hardwareMode() { return timingMode() == TimingMode::Hardware; }

}  // namespace

bool pcKeyPressed(PcKey key) {
    if (key == turboPcKey && hardwareMode()) {
        setTurboHeld(true);
        return true;
    }
    uint8_t index = keyIndexForPcKey(key);
    // Both bounds are tested before the flag is indexed; false leaves the key to the caller.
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
    // Outside the hardware mode a release is passed on even when the flag is already clear.
    if (down && hardwareMode()) letGoOfCalculatorKey(index);
    else if (!hardwareMode()) keyTracker.releaseKey(index);
    down = false;
    return true;
}

// In the hardware mode each PC key down holds its calculator key: all of them are let go.
void forgetPcKeys() {
    setTurboHeld(false);
    for (uint8_t k = 0; k < pcKeyCount; ++k) {
        if (keyDown[k] && hardwareMode()) letGoOfCalculatorKey(keyIndexForPcKey(PcKey(k)));
        keyDown[k] = false;
    }
    // Outside the hardware mode the loop only clears flags, so a key keyTracker still holds is
    // released here.
    letGoOfPcKeys();
}

void letGoOfPcKeys() {
    if (keyTracker.buttonHeld()) keyTracker.release();
}
