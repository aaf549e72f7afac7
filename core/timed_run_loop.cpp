// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
// not Z (no match) for the compares, not Z (B is not 0) for the I/O. Returns its T-states.
inline uint32_t blockPass(const uint8_t* op, const InstructionTiming& t) {
    uint8_t second = op[1];
    fetchPointer = op + 2;
    edTable[second & 0xEF]();
    bool repeats;
    switch (second & 3) {
    case 0: repeats = regs.f & flagPV; break;
    case 1: repeats = (regs.f & (flagPV | flagZ)) == flagPV; break;
    default: repeats = !(regs.f & flagZ); break;
    }
    if (!repeats) return t.tStates;
    fetchPointer = op;
    return t.taken;
}

// All passes of a repeating block instruction that ran whole.
inline uint32_t wholeBlockTStates(const InstructionTiming& t, uint8_t op, uint16_t bcBefore) {
    return uint32_t(blockPasses(op, bcBefore) * t.taken - (t.taken - t.tStates));
}

// Under the manual's rules EI and HALT end the inner loop, so that the line is sampled.
uint64_t sampleLimit = 0;

// The instructions whose cost or rules are not a Fixed main-table entry's: runs the one at op
// and returns its T-states.
template <Rules R>
[[gnu::noinline]] uint32_t countedSpecial(const uint8_t* op) {
    const InstructionTiming t = resolveTiming(op);
    switch (t.kind) {
    case TimingKind::Conditional: {
        uint32_t cost = conditionHolds(t.cc) ? t.taken : t.tStates;
        mainTable[op[0]]();
        return cost;
    }
    case TimingKind::DecrementJump: {
        uint32_t cost = regs.b != 1 ? t.taken : t.tStates;
        mainTable[op[0]]();
        return cost;
    }
    case TimingKind::BlockRepeat:
        if constexpr (R == Rules::Z80Manual) return blockPass(op, t);
        else {
            uint16_t before = bc();
            mainTable[op[0]]();
            return wholeBlockTStates(t, op[1], before);
        }
    case TimingKind::Halt:
        if constexpr (R == Rules::Z80Manual) {
            fetchPointer = op + 1;
            cpuHalted = true;
            sampleLimit = 0;
        } else mainTable[op[0]]();
        return t.tStates;
    case TimingKind::EnableInterrupts:
        mainTable[op[0]]();
        if constexpr (R == Rules::Z80Manual) {
            enableDelay = true;
            sampleLimit = 0;
        }
        return t.tStates;
    case TimingKind::ReturnFromInterrupt:
        if constexpr (R == Rules::Z80Manual) {
            uint8_t interruptByte = regs.interruptByte;
            mainTable[op[0]]();
            regs.interruptByte = interruptByte;
        } else mainTable[op[0]]();
        return t.tStates;
    default: mainTable[op[0]](); return t.tStates;
    }
}

// An instruction in the last bytes of its array: it runs through executeAtArrayEnd, and its
// cost is settled afterwards from the copy of its bytes (a conditional's flags are unchanged
// by it, DJNZ took its jump when B is not 0 now). HALT under the manual's rules only moves
// the fetch position, so it never reaches the key-event halt.
template <Rules R>
[[gnu::noinline]] uint32_t countedAtArrayEnd() {
    if constexpr (R == Rules::Z80Manual) {
        if (*fetchPointer == 0x76) {
            ++fetchPointer;
            cpuHalted = true;
            sampleLimit = 0;
            return mainTimings[0x76].tStates;
        }
    }
    const uint16_t bcBefore = bc();
    const uint8_t interruptByte = regs.interruptByte;
    executeAtArrayEnd();
    const InstructionTiming t = resolveTiming(arrayEndBytes);
    switch (t.kind) {
    case TimingKind::Conditional: return conditionHolds(t.cc) ? t.taken : t.tStates;
    case TimingKind::DecrementJump: return regs.b != 0 ? t.taken : t.tStates;
    case TimingKind::BlockRepeat: return wholeBlockTStates(t, arrayEndBytes[1], bcBefore);
    case TimingKind::EnableInterrupts:
        if constexpr (R == Rules::Z80Manual) {
            enableDelay = true;
            sampleLimit = 0;
        }
        return t.tStates;
    case TimingKind::ReturnFromInterrupt:
        if constexpr (R == Rules::Z80Manual) regs.interruptByte = interruptByte;
        return t.tStates;
    default: return t.tStates;
    }
}

// Runs one instruction and returns its T-states.
template <Rules R>
inline uint32_t countedInstruction() {
    const uint8_t* op = fetchPointer;
    if (op >= fetchLimit) [[unlikely]]
        return countedAtArrayEnd<R>();
    const uint32_t cost = mainFixedTStates[*op];
    if (cost == 0) [[unlikely]]
        return countedSpecial<R>(op);
    mainTable[*op]();
    return cost;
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

bool enableDelayPending() { return enableDelay; }
void setEnableDelayPending(bool pending) { enableDelay = pending; }

void resetCountingLoops() {
    tStates = 0;
    clearTimedCpuState();
}

int32_t runCpuFor(uint64_t budget) {
    illegalOpcodeSeen = false;
    jumpTo(regs.pc);
    const uint64_t end = tStates + budget;
    for (;;) {
        // The hot loop: poll, budget, fetch, count, dispatch; the count in a register.
        uint64_t t = tStates;
        while (t < end && noRequest()) [[likely]] t += countedInstruction<Rules::KeyEvents>();
        tStates = t;
        if (noRequest()) {
            syncProgramCounter();
            return 0;
        }
        switch (takeRequest()) {
        case RequestOutcome::Accepted:
            tStates += interruptAcceptanceTStates + countedInstruction<Rules::KeyEvents>();
            break;
        case RequestOutcome::Execute: tStates += countedInstruction<Rules::KeyEvents>(); break;
        case RequestOutcome::Poll: break;
        case RequestOutcome::Stopped: syncProgramCounter(); return ControlStop;
        case RequestOutcome::Illegal: syncProgramCounter(); return ControlIllegalOpcode;
        }
    }
}

namespace {

// A job of the window thread's (runLoopHooks.service), between two instructions with the
// register block whole. The key-event rules' halt has no meaning here: the job sees a running
// processor and leaves one (a halt of these rules is cpuHalted, which the job may change).
void doTimedJob() {
    syncProgramCounter();
    runLoopHooks.service(false);
    jumpTo(regs.pc);
    runLoopHooks.requestRepaint();
}

bool isJob(int32_t request) { return request == ControlJob || request == ControlJobHalted; }

// takeTimedRequest's result after a job: the loop returns, since the job may have put another
// T-state count in place.
constexpr int32_t jobDone = -1;

// A request under the manual's rules: 0 to go on, else the loop's result. Interrupt requests
// and halts of the key-event rules have no meaning here and are taken as repaints.
int32_t takeTimedRequest() {
    int32_t request = controlWord.exchange(ControlNone);
    if (illegalOpcodeSeen || request == ControlIllegalOpcode) return ControlIllegalOpcode;
    if (request == ControlStop) return ControlStop;
    if (isJob(request)) {
        doTimedJob();
        return jobDone;
    }
    if (request != ControlNone) runLoopHooks.requestRepaint();
    return 0;
}

}  // namespace

bool takeTimedJob() {
    int32_t request = controlWord.load();
    if (!isJob(request) || !controlWord.compare_exchange_strong(request, ControlNone)) return false;
    doTimedJob();
    return true;
}

int32_t runTimedCpuFor(uint64_t budget) {
    illegalOpcodeSeen = false;
    jumpTo(regs.pc);
    const uint64_t end = tStates + budget;
    for (;;) {
        if (!noRequest()) {
            if (int32_t result = takeTimedRequest()) {
                syncProgramCounter();
                return result == jobDone ? 0 : result;
            }
        }
        while (timedEvent.at <= tStates) timedEvent.reached();
        if (enableDelay) {
            // EI's delay: the instruction after it runs before the line is sampled.
            enableDelay = false;
            if (!cpuHalted) {
                tStates += countedInstruction<Rules::Z80Manual>();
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
        // asks for the line to be sampled (sampleLimit 0).
        sampleLimit = timedEvent.at < end ? timedEvent.at : end;
        uint64_t t = tStates;
        do t += countedInstruction<Rules::Z80Manual>();
        while (t < sampleLimit && noRequest());
        tStates = t;
    }
}
