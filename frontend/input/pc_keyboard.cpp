#include "frontend/input/pc_keyboard.h"

#include "frontend/input/key_tracker.h"

namespace {

bool keyDown[pcKeyCount];

bool known(PcKey key) { return static_cast<uint8_t>(key) < pcKeyCount; }

}  // namespace

bool pcKeyPressed(PcKey key) {
    uint8_t index = keyIndexForPcKey(key);
    if (!known(key) || index >= keyCount) return false;
    bool& down = keyDown[static_cast<uint8_t>(key)];
    if (!down) keyTracker.pressKey(index);
    down = true;
    return true;
}

bool pcKeyReleased(PcKey key) {
    uint8_t index = keyIndexForPcKey(key);
    if (!known(key) || index >= keyCount) return false;
    keyDown[static_cast<uint8_t>(key)] = false;
    keyTracker.releaseKey(index);
    return true;
}

void forgetPcKeys() {
    for (bool& down : keyDown) down = false;
    letGoOfPcKeys();
}

void letGoOfPcKeys() {
    if (keyTracker.buttonHeld()) keyTracker.release();
}
