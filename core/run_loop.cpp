// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run_loop.h"

#include <cstring>

#include "core/control_word.h"
#include "core/dispatch.h"
#include "core/host_hooks.h"
#include "core/memory.h"
#include "core/run_loop_parts.h"

std::atomic<int32_t> controlWord{ControlNone};

bool illegalOpcodeSeen = false;

namespace {

void noRepaint() {}
void noSleep() {}
bool noService(bool halted) { return halted; }

// Stores ControlHalt into an empty word, or over a waiting repaint request, which the halt
// takes along (taking ControlHalt asks for a repaint). False when another request waits: the
// next poll takes it instead of sleeping.
bool storeHalt() {
    int32_t expected = ControlNone;
    while (!controlWord.compare_exchange_weak(expected, ControlHalt))
        if (expected != ControlNone && expected != ControlRepaint) return false;
    return true;
}

}  // namespace

RequestOutcome takeRequest() {
    int32_t request = controlWord.exchange(ControlNone);
    if (illegalOpcodeSeen) return RequestOutcome::Illegal;
    switch (request) {
    case ControlRepaint: runLoopHooks.requestRepaint(); return RequestOutcome::Execute;
    case ControlStop: return RequestOutcome::Stopped;
    case ControlHalt:
        runLoopHooks.requestRepaint();
        // Re-armed as HALT stores it: a repaint request posted since the exchange above is
        // covered by the one just made; any other request is taken at the next poll instead.
        if (!storeHalt()) return RequestOutcome::Poll;
        syncProgramCounter();  // the register block is whole while the thread sleeps
        // The halt lasts until a request replaces it: a wake-up that finds the word still at
        // ControlHalt (one the host remembered from a post while the thread ran) sleeps again.
        // A service request is done within the halt, which goes on (the word back at
        // ControlHalt) unless the job put a running machine in place.
        for (;;) {
            do runLoopHooks.sleepUntilWoken();
            while (controlWord.load() == ControlHalt);
            int32_t service = ControlJobHalted;
            if (!controlWord.compare_exchange_strong(service, ControlHalt))
                return RequestOutcome::Execute;  // the instruction after the wake-up runs first
            bool halted = runLoopHooks.service(true);
            jumpTo(regs.pc);
            runLoopHooks.requestRepaint();
            if (!halted) {
                int32_t stillHalted = ControlHalt;
                controlWord.compare_exchange_strong(stillHalted, ControlNone);
                return RequestOutcome::Poll;
            }
            syncProgramCounter();
        }
    case ControlInterrupt:
        runLoopHooks.requestRepaint();
        if (!iff1()) return RequestOutcome::Execute;
        pushWord(programCounter());
        jumpTo(0x0038);
        return RequestOutcome::Accepted;
    case ControlIllegalOpcode: return RequestOutcome::Illegal;
    case ControlJob:
    case ControlJobHalted: {
        syncProgramCounter();
        bool halted = runLoopHooks.service(request == ControlJobHalted);
        jumpTo(regs.pc);
        runLoopHooks.requestRepaint();
        // A halt goes on as HALT stores it; the next poll takes it and sleeps.
        if (halted) storeHalt();
        return RequestOutcome::Poll;
    }
    default: return RequestOutcome::Execute;
    }
}

RunLoopHooks runLoopHooks{noRepaint, noSleep, noService};

// An instruction that begins in the last bytes of its array: its bytes are assembled in a
// buffer exactly as the fetch model reads them (on past the end, the map at PC), the handler
// runs from the buffer, and a run that went on sequentially continues behind the last byte it
// took. Every handler fetches all of its bytes before it writes memory, so the copy cannot
// miss a change to them.
uint8_t arrayEndBytes[2 * maxInstructionLength];

void executeAtArrayEnd() {
    uint8_t(&bytes)[2 * maxInstructionLength] = arrayEndBytes;
    // Twice the length: no other array can begin right behind the bytes in use, so a fetch
    // position from 1 to maxInstructionLength bytes into the buffer can only mean that the
    // instruction went on sequentially; a jump lands in RAM or the ROM image.
    const uint8_t* positions[maxInstructionLength];
    const uint8_t* position = fetchPointer;
    const uint8_t* end = fetchLimit + (maxInstructionLength - 1);
    uint16_t pc = programCounter();
    const uint16_t start = pc;
    for (unsigned k = 0; k < maxInstructionLength; ++k, ++position, ++pc) {
        if (position == end) {
            position = translateRead(pc);
            end = fetchArrayEnd(position);
        }
        positions[k] = position;
        bytes[k] = *position;
    }

    fetchPointer = bytes;
    fetchOrigin = reinterpret_cast<uintptr_t>(bytes) - start;
    mainTable[*fetchPointer]();

    auto taken = reinterpret_cast<uintptr_t>(fetchPointer) - reinterpret_cast<uintptr_t>(bytes);
    if (taken == 0 || taken > maxInstructionLength) return;  // it jumped: jumpTo has set all
    const uint8_t* next = positions[taken - 1] + 1;
    fetchPointer = next;
    fetchLimit = fetchArrayEnd(positions[taken - 1]) - (maxInstructionLength - 1);
    fetchOrigin = reinterpret_cast<uintptr_t>(next) - uint16_t(start + taken);
}

int32_t runCpu() {
    illegalOpcodeSeen = false;
    jumpTo(regs.pc);
    for (;;) {
        // The hot loop: poll, fetch, dispatch.
        while (noRequest()) [[likely]] executeInstruction();
        switch (takeRequest()) {
        case RequestOutcome::Execute:
        case RequestOutcome::Accepted: executeInstruction(); break;
        case RequestOutcome::Poll: break;
        case RequestOutcome::Stopped: syncProgramCounter(); return ControlStop;
        case RequestOutcome::Illegal: syncProgramCounter(); return ControlIllegalOpcode;
        }
    }
}

void stepCpu() {
    executeInstruction();
    syncProgramCounter();
}

void resetCore() {
    regs = {};
    std::memset(stateImage.ram, 0, sizeof stateImage.ram);
    stateImage.registerSlot = {};
    std::memset(romImage, 0, sizeof romImage);
    controlWord.store(ControlNone);
    illegalOpcodeSeen = false;
    resetCountingLoops();
    jumpTo(0x0000);
}

// ---- handlers shared by the tables --------------------------------------------------------
// How each is entered: see PickedHandler in core/dispatch.h. illegalOpcode moves nothing.

void illegalOpcode() {
    illegalOpcodeSeen = true;
    controlWord.exchange(ControlIllegalOpcode);
}

void restartPrefix() { jumpTo(uint16_t(programCounter() - 1)); }

// CB, DD, ED and FD handlers are entered past both bytes.
static inline void dispatchPastOpcode(const HandlerTable& table) {
    const uint8_t* opcode = fetchPointer + 1;
    fetchPointer = opcode + 1;
    table[*opcode]();
}
void prefixCb() { dispatchPastOpcode(cbTable); }
void prefixDd() { dispatchPastOpcode(ddTable); }
void prefixEd() { dispatchPastOpcode(edTable); }
void prefixFd() { dispatchPastOpcode(fdTable); }

// ---- interrupts and halting ---------------------------------------------------------------

// HALT with interrupts enabled asks the run loop to sleep at the next poll. The halt never
// replaces a waiting interrupt, stop or illegal-opcode report (storeHalt), and takes a waiting
// repaint request along; with interrupts disabled HALT does nothing.
void halt() {
    ++fetchPointer;
    if (iff1()) storeHalt();
}

// EI takes effect at once: a waiting interrupt is accepted before the next instruction.
void enableInterrupts() {
    ++fetchPointer;
    regs.interruptByte |= iff1Bit;
}
void disableInterrupts() {
    ++fetchPointer;
    regs.interruptByte &= uint8_t(~iff1Bit);
}

// The mode is stored and saved only; acceptance always pushes PC and continues at 0x0038.
template <unsigned Mode>
void setInterruptMode() {
    regs.interruptByte = uint8_t((regs.interruptByte & ~interruptModeMask) | Mode << 1);
}
template void setInterruptMode<0>();
template void setInterruptMode<1>();
template void setInterruptMode<2>();

const std::array<const HandlerTable*, 5> dispatchTables{&mainTable, &cbTable, &ddTable, &edTable,
                                                        &fdTable};
