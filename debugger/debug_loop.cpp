// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "debugger/debug_loop.h"

#include <cstdio>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop_parts.h"
#include "debugger/accesses.h"
#include "debugger/breakpoints.h"
#include "debugger/disassembler.h"

void (*traceHook)() = nullptr;

namespace {

// The instruction's bytes as the processor will fetch them: from the array it fetches from,
// and through the map past that array's end.
void fetchedBytes(uint8_t bytes[4]) {
    const uint8_t* end = fetchArrayEnd(fetchPointer);
    uint16_t pc = programCounter();
    for (unsigned k = 0; k < 4; ++k)
        bytes[k] = fetchPointer + k < end ? fetchPointer[k] : readByte(uint16_t(pc + k));
}

bool executionBreakpointHit(uint16_t pc) {
    bool stop = false;
    for (ExecutionBreakpoint& b : breakpoints.execution) {
        if (b.address != pc) continue;
        if (b.page >= 0 && (pc & 0xC000) == 0x4000 && b.page != (romPage & 7)) continue;
        ++b.hits;
        if (b.hits >= b.count) stop = true;
    }
    return stop;
}

// The first address of the access inside the watch's range, or -1.
int32_t firstInside(const MemoryAccess& access, const MemoryWatch& watch) {
    for (uint32_t k = 0; k < access.count; ++k) {
        uint16_t a = uint16_t(access.address + int32_t(k) * access.step);
        if (a >= watch.first && a <= watch.last) return a;
    }
    return -1;
}

// The first watch the accesses meet: its reason and address.
bool watchHit(const Accesses& accesses, DebugStop& stop) {
    for (unsigned i = 0; i < accesses.memoryCount; ++i) {
        const MemoryAccess& access = accesses.memory[i];
        for (const MemoryWatch& watch : breakpoints.memory) {
            if (watch.kind != (access.write ? WatchKind::Write : WatchKind::Read)) continue;
            const int32_t inside = firstInside(access, watch);
            if (inside < 0) continue;
            stop.reason = access.write ? StopReason::MemoryWrite : StopReason::MemoryRead;
            stop.address = uint16_t(inside);
            return true;
        }
    }
    for (const PortWatch& watch : breakpoints.ports) {
        int port = watch.kind == WatchKind::Read ? accesses.portRead : accesses.portWrite;
        if (port != watch.port) continue;
        stop.reason = watch.kind == WatchKind::Read ? StopReason::PortRead : StopReason::PortWrite;
        stop.address = watch.port;
        return true;
    }
    return false;
}

DebugStop stopped(StopReason reason) {
    syncProgramCounter();
    DebugStop stop;
    stop.reason = reason;
    stop.pc = regs.pc;
    stop.instruction = regs.pc;
    return stop;
}

bool breakpointAt(uint16_t pc) { return breakpoints.executionMap[pc >> 3] & (1u << (pc & 7)); }

// Continue with execution breakpoints alone (no watch, no trace, no step): runCpu's loop with
// one test of the breakpoint map before each instruction. The illegal opcode is met at the
// poll, as runCpu meets it, and PC is put back to the instruction that began last.
DebugStop continueToBreakpoint(bool checkFirst) {
    uint16_t last = programCounter();
    bool skip = !checkFirst;
    // One instruction, unless a breakpoint stops before it.
    auto step = [&]() {
        const uint16_t pc = programCounter();
        if (breakpointAt(pc) && !skip) [[unlikely]]
            if (executionBreakpointHit(pc)) return false;
        skip = false;
        last = pc;
        executeInstruction();
        return true;
    };
    for (;;) {
        while (noRequest()) [[likely]] if (!step()) return stopped(StopReason::Breakpoint);
        switch (takeRequest()) {
        case RequestOutcome::Stopped: return stopped(StopReason::Paused);
        case RequestOutcome::Illegal:
            // takeRequest has taken the report out of the word: continuing meets it again.
            illegalOpcodeSeen = false;
            jumpTo(last);
            return stopped(StopReason::IllegalOpcode);
        case RequestOutcome::Poll: break;
        case RequestOutcome::Accepted:
            if (breakpoints.onInterrupt) return stopped(StopReason::Interrupt);
            [[fallthrough]];
        case RequestOutcome::Execute:
            if (!step()) return stopped(StopReason::Breakpoint);
            break;
        }
    }
}

}  // namespace

DebugStop runDebug(Goal goal, uint16_t target, bool checkFirst) {
    illegalOpcodeSeen = false;
    jumpTo(regs.pc);
    if (goal == Goal::Continue && !traceHook && breakpoints.memory.empty() &&
        breakpoints.ports.empty())
        return continueToBreakpoint(checkFirst);
    const uint16_t startSp = regs.sp;
    bool first = !checkFirst;

    // Step over a call or a loop: run to the instruction after it, with the stack back where
    // it was (a recursive call reaches that address deeper first).
    bool toTarget = goal == Goal::RunTo;
    bool stackBound = false;
    if (goal == Goal::StepOver) {
        uint8_t bytes[4];
        fetchedBytes(bytes);
        Instruction instruction = disassemble(bytes, programCounter(), nullptr);
        if ((instruction.flow == Flow::Call || instruction.flow == Flow::Loop) &&
            !instruction.illegal) {
            target = uint16_t(programCounter() + instruction.length);
            toTarget = stackBound = true;
        } else {
            goal = Goal::StepInto;
        }
    }
    const bool watching = !breakpoints.memory.empty() || !breakpoints.ports.empty();

    for (;;) {
        if (!noRequest()) {
            switch (takeRequest()) {
            case RequestOutcome::Stopped: return stopped(StopReason::Paused);
            case RequestOutcome::Illegal: return stopped(StopReason::IllegalOpcode);
            case RequestOutcome::Poll: continue;
            case RequestOutcome::Accepted:
                if (breakpoints.onInterrupt) return stopped(StopReason::Interrupt);
                break;
            case RequestOutcome::Execute: break;
            }
        }

        const uint16_t pc = programCounter();
        if (!first) {
            if (goal == Goal::StepInto) return stopped(StopReason::Step);
            if (toTarget && pc == target && (!stackBound || regs.sp >= startSp))
                return stopped(StopReason::Step);
            if (breakpointAt(pc)) [[unlikely]]
                if (executionBreakpointHit(pc)) return stopped(StopReason::Breakpoint);
        }
        first = false;
        if (traceHook) traceHook();

        Accesses accesses;
        bool returning = false;
        if (watching || goal == Goal::StepOut) [[unlikely]] {
            uint8_t bytes[4];
            fetchedBytes(bytes);
            if (watching) accesses = instructionAccesses(bytes);
            if (goal == Goal::StepOut)
                returning = disassemble(bytes, pc, nullptr).flow == Flow::Return;
        }

        executeInstruction();

        if (illegalOpcodeSeen) [[unlikely]] {
            // The refused instruction changed nothing but the fetch position: back to it, and
            // the report taken out of the word, so that continuing meets the opcode again.
            int32_t expected = ControlIllegalOpcode;
            controlWord.compare_exchange_strong(expected, ControlNone);
            illegalOpcodeSeen = false;
            jumpTo(pc);
            return stopped(StopReason::IllegalOpcode);
        }
        if (watching) [[unlikely]] {
            DebugStop stop;
            if (watchHit(accesses, stop)) {
                DebugStop done = stopped(stop.reason);
                done.instruction = pc;
                done.address = stop.address;
                return done;
            }
        }
        if (returning && regs.sp > startSp) return stopped(StopReason::Step);
    }
}

void describeStop(const DebugStop& stop, char* text, unsigned capacity) {
    char where[8];
    formatAddress(stop.pc, romPage, where);
    char by[8];
    formatAddress(stop.instruction, romPage, by);
    switch (stop.reason) {
    case StopReason::Paused: std::snprintf(text, capacity, "paused at %s", where); break;
    case StopReason::Step: std::snprintf(text, capacity, "stepped to %s", where); break;
    case StopReason::Breakpoint: std::snprintf(text, capacity, "breakpoint at %s", where); break;
    case StopReason::MemoryRead:
        std::snprintf(text, capacity, "read of %04X by the instruction at %s", stop.address, by);
        break;
    case StopReason::MemoryWrite:
        std::snprintf(text, capacity, "write to %04X by the instruction at %s", stop.address, by);
        break;
    case StopReason::PortRead:
        std::snprintf(text, capacity, "read of port %02X by the instruction at %s", stop.address,
                      by);
        break;
    case StopReason::PortWrite:
        std::snprintf(text, capacity, "write to port %02X by the instruction at %s", stop.address,
                      by);
        break;
    case StopReason::Interrupt: std::snprintf(text, capacity, "interrupt accepted"); break;
    case StopReason::IllegalOpcode:
        std::snprintf(text, capacity, "illegal opcode at %s", where);
        break;
    }
}
