// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The page's front-end services: one thread, the browser's. The processor runs in slices that
// the page's animation frames grant (runSlice); a halt ends the slice instead of blocking, and
// the calculator then counts as asleep until a request (a key event, a stop) replaces the halt,
// exactly as the sleeping emulation thread of the other programs is woken.

#include <cstdint>

#include "frontend/host/host_services.h"

// The services for installFrontEndHost. There is no thread: startThread gives a handle that
// stands for the page's slices.
FrontEndHost webHost();

// What a slice ended with.
enum class SliceEnd : int32_t {
    BudgetSpent = 0,    // the T-states granted ran
    Asleep = 1,         // halted; nothing runs until a request replaces the halt
    Stopped = 2,        // a stop request was taken
    IllegalOpcode = 5,  // the firmware ran an instruction that is no Z80 instruction
};

// Runs the processor for about `budget` T-states in the timing mode in use. An asleep
// calculator runs nothing and gives Asleep at once.
SliceEnd runSlice(uint64_t budget);

// A new machine state: whatever halt the last one slept on is forgotten.
void forgetSleep();

// True while the processor sleeps on a halt.
bool calculatorAsleep();

// The key index that showKey last reported pressed, or keyCount when every key is raised.
uint8_t keyShownPressed();

// Set by requestRepaint, cleared by the page when it has drawn the LCD.
bool takeRepaintRequest();
