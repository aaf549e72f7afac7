// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/debugging/debug_session.h"

#include "core/control_word.h"
#include "core/host_hooks.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "frontend/session/emulation_control.h"

namespace {

// Why the window thread posted ControlStop: bits, since stops posted together meet in the word
// as one.
enum StopPurpose : int32_t { PurposeNone = 0, PurposePause = 1, PurposeSwitch = 2 };
enum SessionState : int32_t { StateRunning = 0, StatePaused = 1 };

std::atomic<bool> open{false};
std::atomic<int32_t> stopPurpose{PurposeNone};
std::atomic<int32_t> sessionState{StateRunning};
std::atomic<int32_t> pendingCommand{int32_t(SessionCommand::None)};
std::atomic<uint16_t> commandTarget{0};
DebugStop stopReport;  // the emulation thread's, published by sessionState
void (*pausedHook)() = nullptr;

// Only to a thread that runs its loop: a reason left behind would reach the next thread.
void postStop(StopPurpose purpose) {
    if (!emulationThread || runResult.load() != 0) return;
    stopPurpose.fetch_or(purpose);
    postRequest(ControlStop);
}

// A ControlStop taken ends the thread only when the close asked for it (stopEmulation); any
// other is a pause or a change of loop (one whose purpose a race has taken is a pause).
bool stopEndsThread() { return endRequested.load(); }

// A ControlStop in the word when a command is taken, with no purpose left and no close asking:
// the second of two posts that the thread took as one, stored after the pause had begun. Left
// there it would end the command's run before its first instruction, so it is taken out;
// a pause, change of loop or close asked for meanwhile (purpose or end set before its post)
// gets its stop back.
void dropMetStop() {
    int32_t met = ControlStop;
    if (!controlWord.compare_exchange_strong(met, ControlNone)) return;
    if (stopPurpose.load() != PurposeNone || endRequested.load()) controlWord.exchange(ControlStop);
}

// The pause: publish the stop, then sleep until a command (returned) or the stop that ends the
// thread (None returned). A pause or change of loop asked for before the pause is published is
// met by it; one asked for after a command was given (its purpose set before its ControlStop)
// stays in the word for the run that follows (which then pauses at once, as asked).
SessionCommand pause(const DebugStop& stop, uint16_t& target) {
    int32_t early = ControlStop;
    if (!endRequested.load() && controlWord.compare_exchange_strong(early, ControlNone))
        stopPurpose.store(PurposeNone);
    stopReport = stop;
    sessionState.store(StatePaused, std::memory_order_release);
    if (pausedHook) pausedHook();
    for (;;) {
        auto command = SessionCommand(
            pendingCommand.exchange(int32_t(SessionCommand::None), std::memory_order_acq_rel));
        if (command != SessionCommand::None) {
            target = commandTarget.load(std::memory_order_relaxed);
            dropMetStop();
            return command;
        }
        // The close's stop ends the thread, even when its ControlStop met another request in
        // the word and was taken with it.
        if (stopEndsThread()) {
            int32_t ending = ControlStop;
            controlWord.compare_exchange_strong(ending, ControlNone);
            sessionState.store(StateRunning, std::memory_order_relaxed);
            return SessionCommand::None;
        }
        const int32_t word = controlWord.load();
        // A stop whose purpose this pause has already met (two posts that the thread took as
        // one, the second's store landing after): nothing is left to do for it.
        int32_t met = ControlStop;
        if (word == ControlStop && stopPurpose.load() == PurposeNone &&
            controlWord.compare_exchange_strong(met, ControlNone))
            continue;
        int32_t repaint = ControlRepaint;
        if (word == ControlRepaint && controlWord.compare_exchange_strong(repaint, ControlNone))
            runLoopHooks.requestRepaint();
        // A saved state taken or put in place (frontend/session/machine_service.h): done here,
        // while the window thread waits for it; the processor stays paused.
        int32_t job = word;
        if ((word == ControlJob || word == ControlJobHalted) &&
            controlWord.compare_exchange_strong(job, ControlNone)) {
            runLoopHooks.service(false);
            runLoopHooks.requestRepaint();
            continue;
        }
        runLoopHooks.sleepUntilWoken();
    }
}

Goal goalOf(SessionCommand command) {
    switch (command) {
    case SessionCommand::StepInto: return Goal::StepInto;
    case SessionCommand::StepOver: return Goal::StepOver;
    case SessionCommand::StepOut: return Goal::StepOut;
    case SessionCommand::RunTo: return Goal::RunTo;
    default: return Goal::Continue;
    }
}

}  // namespace

void installDebugSession(void (*paused)()) {
    pausedHook = paused;
    emulationRunLoop = debugSessionLoop;
}

void openDebugger() {
    if (open.exchange(true)) return;
    if (!emulationPaused()) postStop(PurposeSwitch);
}

void closeDebugger() {
    if (!open.exchange(false)) return;
    if (emulationPaused()) sendCommand(SessionCommand::Continue);
    else postStop(PurposeSwitch);
}

bool debuggerIsOpen() { return open.load(); }

void pauseEmulation() {
    if (!emulationPaused()) postStop(PurposePause);
}

bool emulationPaused() { return sessionState.load(std::memory_order_acquire) == StatePaused; }

DebugStop lastStop() { return stopReport; }

bool sendCommand(SessionCommand command, uint16_t target) {
    if (!emulationPaused()) return false;
    // The machine is the emulation thread's again from here on: no longer paused for this
    // thread, before the command can reach the other (whose next pause then comes after).
    sessionState.store(StateRunning, std::memory_order_relaxed);
    commandTarget.store(target, std::memory_order_relaxed);
    pendingCommand.store(int32_t(command), std::memory_order_release);
    frontEndHost.wakeEmulation();
    return true;
}

int32_t debugSessionLoop() {
    Goal goal = Goal::Continue;
    uint16_t target = 0;
    for (;;) {
        DebugStop stop;
        if (!open.load()) {
            const int32_t result = runCpu();
            if (result != ControlStop) return result;  // an illegal opcode ends the program
            stop.pc = stop.instruction = regs.pc;
        } else {
            stop = runDebug(goal, target);
        }
        goal = Goal::Continue;
        if (stop.reason == StopReason::Paused) {
            const int32_t purpose = stopPurpose.exchange(PurposeNone);
            if (stopEndsThread()) return ControlStop;
            if (purpose == PurposeSwitch) continue;  // a change of loop alone
        }
        const SessionCommand command = pause(stop, target);
        if (command == SessionCommand::None) return ControlStop;
        goal = goalOf(command);
    }
}

void resetDebugSession() {
    open.store(false);
    stopPurpose.store(PurposeNone);
    sessionState.store(StateRunning);
    pendingCommand.store(int32_t(SessionCommand::None));
    pausedHook = nullptr;
    emulationRunLoop = runCpu;
}
