// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator keys held in the hardware timing mode, where the keypad reads every key held
// for as long as it is held (hardware/timing.h): the mouse holds one, the PC keyboard several,
// and a key stays held while anything holds it (two PC keys mapped to it, or the mouse and a
// PC key). Each hold shows the key pressed on the picture (host showKey) until its last holder
// lets go. Window thread only.

#include <cstdint>

// Key `index` of keyRects (frontend/input/key_table.h) gains or loses a holder; keyCount and
// unbalanced releases change nothing.
void holdCalculatorKey(uint8_t index);
void letGoOfCalculatorKey(uint8_t index);
// Every key let go (a change of the timing mode, the window losing the keyboard).
void letGoOfAllCalculatorKeys();
// How many holders key `index` has.
uint8_t calculatorKeyHolders(uint8_t index);
