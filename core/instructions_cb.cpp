// Bit, rotate and shift instructions: the CB table.
#include "core/dispatch.h"

namespace {

struct CbPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        return &illegalOpcode;  // not yet implemented
    }
};

}  // namespace

constinit const HandlerTable cbTable = buildTable<CbPicker>();
