// The counting run loops: runCpuFor (runCpu's rules) and runTimedCpuFor (the Z80 manual's
// interrupts). Each instruction's cost comes from the tables of core/t_states.h, looked up
// before it runs (it may overwrite its own bytes); a Fixed main-table entry, the common case,
// costs one table load and one add beside the dispatch.
#include "core/timed_run_loop.h"

#include "core/dispatch.h"
#include "core/host_hooks.h"
#include "core/memory.h"
#include "core/operands.h"
#include "core/run_loop.h"
#include "core/run_loop_parts.h"
#include "core/t_states.h"

uint64_t tStates = 0;
bool interruptLine = false;
bool cpuHalted = false;

namespace {

void noEvent() { timedEvent.at = UINT64_MAX; }

// Set by EI under runTimedCpuFor: the next instruction runs before the line is sampled.
bool enableDelay = false;

enum class Rules { KeyEvents, Z80Manual };

// The entry that settles an instruction's cost, following the prefixes: op points at its
// first byte, and all of its bytes can be read there.
inline InstructionTiming resolveTiming(const uint8_t* op) {
    InstructionTiming t = mainTimings[op[0]];
    switch (t.kind) {
    case TimingKind::PrefixCb: return cbTimings[op[1]];
    case TimingKind::PrefixEd: return edTimings[op[1]];
    case TimingKind::PrefixIndex:
        t = indexTimings[op[1]];
        return t.kind == TimingKind::IndexedBit ? indexedBitTimings[op[3]] : t;
    default: return t;
    }
}

// The passes a repeating block instruction made, from BC before it and after it: C's kinds
// (load, compare) count in BC, the I/O kinds in B. A count of 0 at the start means the whole
// 64 KB (or 256).
inline uint64_t blockPasses(uint8_t op, uint16_t bcBefore) {
    if (op & 2) {
        uint8_t passes = uint8_t(uint8_t(bcBefore >> 8) - regs.b);
        return passes != 0 ? passes : 256;
    }
    uint16_t passes = uint16_t(bcBefore - bc());
    return passes != 0 ? passes : 65536;
}

// One pass of a repeating block instruction at op (ED 101 1d kk): the single form (ED 101 0d kk)
// runs, and while the instruction repeats, the fetch goes back to its first byte. Whether it
// repeats is in the flags the single form leaves: P/V (BC is not 0) for the loads, P/V and
// not Z (no match) for the compares, not Z (B is not 0) for the I/O.
inline void blockPass(const uint8_t* op, const InstructionTiming& t) {
    uint8_t second = op[1];
    fetchPointer = op + 2;
    edTable[second & 0xEF]();
    bool repeats;
    switch (second & 3) {
    case 0: repeats = regs.f & flagPV; break;
    case 1: repeats = (regs.f & (flagPV | flagZ)) == flagPV; break;
    default: repeats = !(regs.f & flagZ); break;
    }
    if (repeats) {
        fetchPointer = op;
        tStates += t.taken;
    } else tStates += t.tStates;
}

// The instructions whose cost or rules are not a Fixed main-table entry's.
template <Rules R>
[[gnu::noinline]] void countedSpecial(const uint8_t* op) {
    const InstructionTiming t = resolveTiming(op);
    switch (t.kind) {
    case TimingKind::Conditional:
        tStates += conditionHolds(t.cc) ? t.taken : t.tStates;
        mainTable[op[0]]();
        return;
    case TimingKind::DecrementJump:
        tStates += regs.b != 1 ? t.taken : t.tStates;
        mainTable[op[0]]();
        return;
    case TimingKind::BlockRepeat:
        if constexpr (R == Rules::Z80Manual) blockPass(op, t);
        else {
            uint16_t before = bc();
            mainTable[op[0]]();
            tStates += blockPasses(op[1], before) * t.taken - (t.taken - t.tStates);
        }
        return;
    case TimingKind::Halt:
        tStates += t.tStates;
        if constexpr (R == Rules::Z80Manual) {
            fetchPointer = op + 1;
            cpuHalted = true;
        } else mainTable[op[0]]();
        return;
    case TimingKind::EnableInterrupts:
        tStates += t.tStates;
        mainTable[op[0]]();
        if constexpr (R == Rules::Z80Manual) enableDelay = true;
        return;
    case TimingKind::ReturnFromInterrupt:
        tStates += t.tStates;
        if constexpr (R == Rules::Z80Manual) {
            uint8_t interruptByte = regs.interruptByte;
            mainTable[op[0]]();
            regs.interruptByte = interruptByte;
        } else mainTable[op[0]]();
        return;
    default:
        tStates += t.tStates;
        mainTable[op[0]]();
        return;
    }
}

// An instruction in the last bytes of its array: it runs through executeAtArrayEnd, and its
// cost is settled afterwards from the copy of its bytes (a conditional's flags are unchanged
// by it, DJNZ took its jump when B is not 0 now). HALT under the manual's rules only moves
// the fetch position, so it never reaches the key-event halt.
template <Rules R>
[[gnu::noinline]] void countedAtArrayEnd() {
    if constexpr (R == Rules::Z80Manual) {
        if (*fetchPointer == 0x76) {
            tStates += mainTimings[0x76].tStates;
            ++fetchPointer;
            cpuHalted = true;
            return;
        }
    }
    const uint16_t bcBefore = bc();
    const uint8_t interruptByte = regs.interruptByte;
    executeAtArrayEnd();
    const InstructionTiming t = resolveTiming(arrayEndBytes);
    switch (t.kind) {
    case TimingKind::Conditional: tStates += conditionHolds(t.cc) ? t.taken : t.tStates; break;
    case TimingKind::DecrementJump: tStates += regs.b != 0 ? t.taken : t.tStates; break;
    case TimingKind::BlockRepeat:
        tStates += blockPasses(arrayEndBytes[1], bcBefore) * t.taken - (t.taken - t.tStates);
        break;
    case TimingKind::EnableInterrupts:
        tStates += t.tStates;
        if constexpr (R == Rules::Z80Manual) enableDelay = true;
        break;
    case TimingKind::ReturnFromInterrupt:
        tStates += t.tStates;
        if constexpr (R == Rules::Z80Manual) regs.interruptByte = interruptByte;
        break;
    default: tStates += t.tStates; break;
    }
}

template <Rules R>
inline void countedInstruction() {
    const uint8_t* op = fetchPointer;
    if (op >= fetchLimit) [[unlikely]]
        return countedAtArrayEnd<R>();
    const InstructionTiming& t = mainTimings[*op];
    if (t.kind == TimingKind::Fixed) [[likely]] {
        tStates += t.tStates;
        mainTable[*op]();
    } else countedSpecial<R>(op);
}

void acceptInterrupt() {
    cpuHalted = false;
    regs.interruptByte &= uint8_t(~iff1Bit);
    pushWord(programCounter());
    jumpTo(0x0038);
    tStates += interruptAcceptanceTStates;
}

}  // namespace

TimedEvent timedEvent{UINT64_MAX, noEvent};

void clearTimedCpuState() {
    cpuHalted = false;
    enableDelay = false;
}

int32_t runCpuFor(uint64_t budget) {
    illegalOpcodeSeen = false;
    jumpTo(regs.pc);
    const uint64_t end = tStates + budget;
    for (;;) {
        // The hot loop: poll, budget, fetch, count, dispatch.
        while (noRequest() && tStates < end) [[likely]] countedInstruction<Rules::KeyEvents>();
        if (noRequest()) {
            syncProgramCounter();
            return 0;
        }
        switch (takeRequest()) {
        case RequestOutcome::Accepted:
            tStates += interruptAcceptanceTStates;
            countedInstruction<Rules::KeyEvents>();
            break;
        case RequestOutcome::Execute: countedInstruction<Rules::KeyEvents>(); break;
        case RequestOutcome::Poll: break;
        case RequestOutcome::Stopped: syncProgramCounter(); return ControlStop;
        case RequestOutcome::Illegal: syncProgramCounter(); return ControlIllegalOpcode;
        }
    }
}

// A request under the manual's rules: 0 to go on, else the loop's result. Interrupt requests
// and halts of the key-event rules have no meaning here and are taken as repaints.
static int32_t takeTimedRequest() {
    int32_t request = controlWord.exchange(ControlNone);
    if (illegalOpcodeSeen || request == ControlIllegalOpcode) return ControlIllegalOpcode;
    if (request == ControlStop) return ControlStop;
    if (request != ControlNone) runLoopHooks.requestRepaint();
    return 0;
}

int32_t runTimedCpuFor(uint64_t budget) {
    illegalOpcodeSeen = false;
    jumpTo(regs.pc);
    const uint64_t end = tStates + budget;
    for (;;) {
        if (!noRequest()) {
            if (int32_t result = takeTimedRequest()) {
                syncProgramCounter();
                return result;
            }
        }
        while (timedEvent.at <= tStates) timedEvent.reached();
        if (enableDelay) {
            // EI's delay: the instruction after it runs before the line is sampled.
            enableDelay = false;
            if (!cpuHalted) {
                countedInstruction<Rules::Z80Manual>();
                continue;
            }
        }
        if (interruptLine && iff1()) acceptInterrupt();
        else if (cpuHalted) {
            if (!iff1()) {
                syncProgramCounter();
                return haltedForGood;
            }
            uint64_t until = timedEvent.at < end ? timedEvent.at : end;
            if (tStates < until)
                tStates +=
                    (until - tStates + haltCycleTStates - 1) & ~uint64_t(haltCycleTStates - 1);
            if (tStates >= end) {
                syncProgramCounter();
                return 0;
            }
            continue;
        }
        if (tStates >= end) {
            syncProgramCounter();
            return 0;
        }
        // Until the next event or the budget's end, whichever is first, or until EI or HALT
        // asks for the line to be sampled.
        const uint64_t until = timedEvent.at < end ? timedEvent.at : end;
        do countedInstruction<Rules::Z80Manual>();
        while (tStates < until && !enableDelay && !cpuHalted && noRequest());
    }
}
