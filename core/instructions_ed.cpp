// Extended instructions: the ED table.
#include "core/dispatch.h"

namespace {

struct EdPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        if constexpr (Op == 0x46) return &setInterruptMode<0>;
        else if constexpr (Op == 0x56) return &setInterruptMode<1>;
        else if constexpr (Op == 0x5E) return &setInterruptMode<2>;
        else return &illegalOpcode;  // not yet implemented
    }
};

}  // namespace

constinit const HandlerTable edTable = buildTable<EdPicker>();
