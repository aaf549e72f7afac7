// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one word through which the window thread steers the run loop, and through which the
// processor reports its halts and illegal opcodes. Every write is an atomic exchange, or a
// compare-exchange for the values that must not replace a waiting request: the processor's
// halt (into an empty word or over a repaint request), the timer's repaint request (into an
// empty word only) and a service request (over an empty word, a repaint or a halt only). The run
// loop's poll is a relaxed load.

#include <atomic>
#include <cstdint>

enum ControlWord : int32_t {
    ControlNone = 0,
    ControlRepaint = 1,
    ControlStop = 2,
    ControlHalt = 3,
    ControlInterrupt = 4,
    ControlIllegalOpcode = 5,
    // A job of the window thread's for the emulation thread between two instructions
    // (runLoopHooks.service): ControlJobHalted when it replaced a halt, so that the job
    // sees the processor as halted and the halt goes on after it.
    ControlJob = 6,
    ControlJobHalted = 7,
};

extern std::atomic<int32_t> controlWord;
