// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The key tracker turns the left mouse button's presses, moves and releases on the calculator
// picture (in the key table's coordinates), and the PC keyboard's presses and releases of a
// mapped key, into key events for the 50 ms timer, with an auto-repeat for the four arrow keys
// and DEL, and reports the held key's look as feedback (pressed while held, raised at rest)
// through the host's showKey. Used on the window thread only.
//
// Timer: while isActive(), each tick takes nextKeyCode() and delivers it with an interrupt
// (onTimer in frontend/session/emulation_control.h does this, with deliverKey below). Presses not
// yet delivered wait their turn: each tick delivers one, the oldest first; at most pendingCapacity
// wait, and a further press drops the oldest. A repeatable key held down delivers its code in its
// turn, 0 on the next seven ticks, then its code on every tick until released; any other key is
// delivered once, in its turn, even when the button was released before it, and so is a
// repeatable key pressed and released before its turn (a click or a tap between two ticks):
// every press reaches the calculator at least once.
//
// In the hardware timing mode nothing is queued or delivered: a press holds its key
// (frontend/input/held_keys.h) until the release, and the firmware reads the keypad by itself.
//
// With the LCD off a press delivers nothing, except on ON: the ON-key sequence delivers 41
// (deliverKey: pressedKey and an interrupt), then seven times pauses 15 ms (host
// pauseOnSequence) and delivers 0.

#include <cstdint>

#include "frontend/host/host_services.h"

class KeyTracker {
public:
    KeyTracker();

    bool isActive() const { return active_; }
    uint8_t nextKeyCode();

    // A mouse press at (x, y): the key whose rectangle holds the point, if any.
    void press(int32_t x, int32_t y);
    // A press of key `index` of keyRects (a PC key, say); keyCount presses nothing. A key
    // still held is let go first (its look raised): the later press wins.
    void pressKey(uint8_t index);
    void release();
    // The PC key's release: releases only when key `index` is the one held, so that letting
    // go of an older key does not end a newer press.
    void releaseKey(uint8_t index);
    void track(int32_t x, int32_t y);

    // The key the last press hit (keyCount when it hit none); for tests and the runner.
    uint8_t rectIndex() const { return rectIndex_; }
    bool buttonHeld() const { return buttonHeld_; }

    static constexpr uint8_t repeatDelayTicks = 8;
    static constexpr uint8_t pendingCapacity = 8;
    static constexpr uint32_t onSequenceInterrupts = 8;
    static constexpr uint32_t onSequenceWaitMilliseconds = 15;

private:
    static bool isRepeatable(uint8_t code) { return code <= 4 || code == 32; }
    void runOnSequence();
    void queuePress(uint8_t code);
    void endHold();

    uint8_t rectIndex_ = 0;
    // The presses not yet delivered, a ring of pendingCount_ codes from pendingFirst_ on.
    uint8_t pending_[pendingCapacity];
    uint8_t pendingFirst_;
    uint8_t pendingCount_;
    uint8_t keyCode_;      // the held key's code
    uint8_t repeatCount_;  // ticks since the held repeatable key's first delivery, at most 8
    bool buttonHeld_;
    bool heldWaiting_;  // the held key's press is still waiting (the newest in pending_)
    bool repeating_;    // the held key is repeatable and has had its first delivery
    bool active_;
};

// The program's one tracker; the mouse handlers and the timer use it.
extern KeyTracker keyTracker;

// The one writer of pressedKey: stores `code` (0 for none) with an atomic exchange, then posts
// ControlInterrupt, so that the firmware's interrupt handler scans the keypad with it held.
void deliverKey(uint8_t code);
