// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/input/held_keys.h"

#include "frontend/host/host_services.h"
#include "frontend/input/key_table.h"
#include "hardware/ports.h"
#include "hardware/timing.h"

namespace {

// Counts the holders of each calculator key, so that overlapping holds reach the emulated keys and
// the picture as one press and one release. Only a count's step from 0 to 1 or back to 0 goes
// through setHeld.
uint8_t holders[keyCount];

// The ON key is no part of the matrix: port 3 reads it.
void setHeld(uint8_t index, bool held) {
    const uint8_t code = keyRects[index].code;
    if (code == onKeyCode) setOnKeyHeld(held);
    else setKeyHeld(code, held);
    frontEndHost.showKey(index, held ? KeyLook::Pressed : KeyLook::Raised);
}

}  // namespace

void holdCalculatorKey(uint8_t index) {
    if (index >= keyCount) return;
    if (holders[index]++ == 0) setHeld(index, true);
}

void letGoOfCalculatorKey(uint8_t index) {
    // Without the zero test an unmatched release would wrap the count to 255.
    if (index >= keyCount || holders[index] == 0) return;
    if (--holders[index] == 0) setHeld(index, false);
}

void letGoOfAllCalculatorKeys() {
    for (uint8_t index = 0; index < keyCount; ++index)
        if (holders[index] > 0) {
            // Later releases by the dropped holders then find 0 and do nothing.
            holders[index] = 0;
            setHeld(index, false);
        }
    releaseAllKeys();
}

uint8_t calculatorKeyHolders(uint8_t index) { return index < keyCount ? holders[index] : 0; }
