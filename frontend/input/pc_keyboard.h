// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The PC keyboard on the key tracker, for a window program: a PC key's press and release are a
// press and release of the calculator key that the key map gives it (frontend/input/key_map.h),
// with the key tracker's delivery, repeat rule and ON-key sequence. The PC's own auto-repeat (more
// presses of a key that is down) is ignored: the tracker repeats the arrows and DEL by its own
// rule, and an ordinary key is delivered once however long it is held. Window thread only.

#include "frontend/input/key_map.h"

// In the hardware timing mode each PC key down holds its calculator key for as long as it is
// down (frontend/input/held_keys.h), several at once as the keypad's matrix reads them, Alt
// alone holds ALPHA while it is down, and turboPcKey, which the key map leaves free, runs the
// calculator unlimited while it is down (turboHeld, which the session's loop reads).
inline constexpr PcKey turboPcKey = PcKey::F9;
void setTurboHeld(bool held);
bool turboHeld();  // any thread

// A press of the PC key. False when it presses no calculator key (the host may give it to
// its own shortcuts). A window program presses through physicalKeyPressed below.
bool pcKeyPressed(PcKey key);
// Its release: the calculator key is let go when it is still the one held.
bool pcKeyReleased(PcKey key);
// The window lost the keyboard: every PC key counts as released (their releases go to another
// window now), an Alt alone is forgotten, and the held calculator key, if any, is let go.
void forgetPcKeys();
// The pointer left the window: the held calculator key, if any, is let go, but a PC key still
// down stays down, so that its auto-repeat does not press it again; its release comes as usual.
void letGoOfPcKeys();

// ---- the window programs' keyboard, by physical key
//
// A program names each physical key by its platform's code (a Windows virtual key, an X key
// code) and gives the PcKey it types now. A release is matched to its press by the code, since
// letting go of Shift first changes what the key types ("(" would be released as 9). Codes at
// or above physicalKeyCount are not tracked: their presses are pcKeyPressed's.
inline constexpr uint32_t physicalKeyCount = 256;

// A press of physical key `code` typing `key`. A further press of a code that is down (the
// PC's auto-repeat) presses nothing again. False when the key presses no calculator key.
bool physicalKeyPressed(uint32_t code, PcKey key);
// True while physical key `code` holds a calculator key.
bool physicalKeyHeld(uint32_t code);
// The release of physical key `code`: the calculator key its press pressed is let go when it is
// still the one held. False when the code holds nothing.
bool physicalKeyReleased(uint32_t code);

// ---- Alt
//
// Alt is ALPHA when it is pressed and let go on its own: ALPHA looks pressed while Alt is down
// and is pressed and released when Alt comes up. Alt with another key is the system's (Alt+F4
// closes the window, Alt+Space opens its menu, a menu's access key) and presses nothing on the
// calculator; the program gives such keys to the system.

// Alt went down. The program leaves out the PC's auto-repeat of Alt, which would start Alt
// alone again after a key that came between.
void altPressed();
// Alt came up: ALPHA is pressed and released when Alt was alone.
void altReleased();
// Something came between Alt's press and its release (another key, a mouse press, a menu or
// a dialog opening): Alt's release presses nothing, and ALPHA looks raised again.
void altInterrupted();
