// Index-register instructions: the DD (IX) and FD (IY) tables, one family set instantiated twice.
#include "core/dispatch.h"

namespace {

template <bool UseIy>
struct IndexPicker {
    template <unsigned Op>
    static constexpr Handler pick() {
        if constexpr (Op == 0xDD || Op == 0xFD) return &restartPrefix;
        else return &illegalOpcode;  // not yet implemented
    }
};

}  // namespace

constinit const HandlerTable ddTable = buildTable<IndexPicker<false>>();
constinit const HandlerTable fdTable = buildTable<IndexPicker<true>>();
