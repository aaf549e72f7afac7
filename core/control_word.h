#pragma once
// The one word through which the window thread steers the run loop, and through which the
// processor reports its halts and illegal opcodes. Every write is an atomic exchange (or, for
// the processor's halt, a compare-exchange that writes only into an empty word); the run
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
};

extern std::atomic<int32_t> controlWord;
