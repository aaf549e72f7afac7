#include "frontend/input/pc_keyboard.h"

#include "frontend/input/key_tracker.h"

namespace {

bool keyDown[pcKeyCount];

// The PcKey each physical key pressed, until its release.
bool physicalDown[physicalKeyCount];
PcKey physicalKey[physicalKeyCount];

// Alt is down alone: nothing has come between since its press.
bool altAlone = false;

bool known(PcKey key) { return static_cast<uint8_t>(key) < pcKeyCount; }

uint8_t alphaIndex() { return keyIndexForPcKey(PcKey::Alt); }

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
    altInterrupted();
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

void altPressed() {
    if (altAlone || alphaIndex() >= keyCount) return;
    altAlone = true;
    frontEndHost.showKey(alphaIndex(), KeyLook::Pressed);
}

void altReleased() {
    if (!altAlone) return;
    altAlone = false;
    keyTracker.pressKey(alphaIndex());
    keyTracker.releaseKey(alphaIndex());
}

// ALPHA keeps its pressed look when the mouse or the keyboard holds it itself.
void altInterrupted() {
    if (!altAlone) return;
    altAlone = false;
    if (!(keyTracker.buttonHeld() && keyTracker.rectIndex() == alphaIndex()))
        frontEndHost.showKey(alphaIndex(), KeyLook::Raised);
}
