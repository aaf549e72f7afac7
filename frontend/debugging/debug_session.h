// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window programs' debugger between the window thread and the emulation thread. The
// emulation thread runs debugSessionLoop (installed as emulationRunLoop): runCpu itself while
// the debugger is closed, the debugger's loop (debugger/debug_loop.h) while it is open, and,
// when that loop stops, a pause in which it sleeps until the window thread gives a command.
//
// The protocol, over the existing control word and the host's sleep and wake-up:
//   - a pause (pauseEmulation) and a change of loop (openDebugger, closeDebugger while it
//     runs) post ControlStop with the reason in stopPurpose first; a ControlStop with no
//     reason (the close's stopEmulation) ends the thread as before, paused or running;
//   - the emulation thread publishes a pause by storing the stop (lastStop) and then Paused in
//     sessionState (release); the window thread reads sessionState (acquire), and only then the
//     registers, memory and latches, which it may change until it gives a command;
//   - a command (sendCommand) ends the pause for the window thread at once (sessionState back
//     to Running), is stored with release and followed by a wake-up; the emulation thread takes
//     it with acquire, so the window thread's changes (registers, memory, breakpoints) are seen
//     whole;
//   - while paused, the emulation thread acts on repaint requests (the LCD goes on being
//     drawn) and leaves interrupt requests in the word for the run that follows; a job of the
//     machine service (a saved state taken or loaded) is done in the pause, which goes on.
// Breakpoints and symbols are changed only while paused.

#include <atomic>
#include <cstdint>

#include "debugger/debug_loop.h"

enum class SessionCommand : int32_t { None, Continue, StepInto, StepOver, StepOut, RunTo };

// Installs debugSessionLoop as the emulation thread's loop, with a hook that the emulation
// thread calls after each pause has been published (the window program wakes its window
// thread there; it must not block). Before the thread starts.
void installDebugSession(void (*paused)());

// Window thread. The debugger is open from openDebugger to closeDebugger; closing it lets a
// paused calculator run on.
void openDebugger();
void closeDebugger();
bool debuggerIsOpen();
// Asks the running emulation to pause (nothing when it is paused already).
void pauseEmulation();
// True while the emulation thread is paused: the register block, memory and latches are then
// the window thread's until its next command.
bool emulationPaused();
// The stop that began the pause (valid while paused).
DebugStop lastStop();
// Gives a paused emulation its next command (target: RunTo's address). False when it is not
// paused.
bool sendCommand(SessionCommand command, uint16_t target = 0);

// The emulation thread's loop.
int32_t debugSessionLoop();

// The session as at program start (for tests, while no emulation thread runs).
void resetDebugSession();
