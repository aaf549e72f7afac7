// Unprefixed instructions, jumps, calls and returns: the main table.
#include "core/dispatch.h"

namespace {

struct MainPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        if constexpr (Op == 0xCB) return &prefixCb;
        else if constexpr (Op == 0xDD) return &prefixDd;
        else if constexpr (Op == 0xED) return &prefixEd;
        else if constexpr (Op == 0xFD) return &prefixFd;
        else if constexpr (Op == 0x76) return &halt;
        else if constexpr (Op == 0xF3) return &disableInterrupts;
        else if constexpr (Op == 0xFB) return &enableInterrupts;
        else if constexpr (Op == 0x00) return &noOperation;
        else return &illegalOpcode;  // not yet implemented
    }
};

}  // namespace

constinit const HandlerTable mainTable = buildTable<MainPicker>();
