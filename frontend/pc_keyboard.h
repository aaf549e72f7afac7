#pragma once
// The PC keyboard on the key tracker, for a window program: a PC key's press and release are a
// press and release of the calculator key that the key map gives it (frontend/key_map.h), with
// the key tracker's delivery, repeat rule and ON-key sequence. The PC's own auto-repeat (more
// presses of a key that is down) is ignored: the tracker repeats the arrows and DEL by its own
// rule, and an ordinary key is delivered once however long it is held. Window thread only.

#include "frontend/key_map.h"

// In the hardware timing mode each PC key down holds its calculator key for as long as it is
// down (frontend/held_keys.h), several at once as the keypad's matrix reads them, and
// turboPcKey, which the key map leaves free, runs the calculator unlimited while it is down.
inline constexpr PcKey turboPcKey = PcKey::F9;

// A press of the PC key. False when it presses no calculator key (the host may give it to
// its own shortcuts).
bool pcKeyPressed(PcKey key);
// Its release: the calculator key is let go when it is still the one held.
bool pcKeyReleased(PcKey key);
// The window lost the keyboard: every PC key counts as released (their releases go to another
// window now), and the held calculator key, if any, is let go.
void forgetPcKeys();
// The pointer left the window: the held calculator key, if any, is let go, but a PC key still
// down stays down, so that its auto-repeat does not press it again; its release comes as usual.
void letGoOfPcKeys();
