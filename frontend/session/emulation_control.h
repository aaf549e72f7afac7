// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The emulation thread and the control protocol between it and the window thread.
//
// The emulation thread runs threadMain and nothing else. The window thread steers it through
// controlWord (core/control_word.h): a request is always a pair of steps, an atomic exchange
// into controlWord and then a wake-up of the emulation thread (postRequest,
// frontend/host/host_services.h). The run loop
// sleeps on a halt in the host's sleepEmulation and is woken by its wakeEmulation.
//
// What a host does with these (the Windows program's handlers in brackets):
//   [WM_CREATE]  startMachine(message); show `message` in an error box when it is not
//                nullptr; start the 50 ms timer in every case; creation fails when it returns
//                false.
//   [timer]      onTimer() every timerPeriodMilliseconds on the window thread.
//   [WM_CLOSE]   closeRequested (frontend/session/closing.h), which stops the thread
//                with stopEmulation.
// All functions here run on the window thread, except threadMain.

#include <atomic>
#include <cstdint>

#include "core/control_word.h"
#include "frontend/host/host_services.h"
#include "frontend/input/key_tracker.h"
#include "hardware/timing.h"

inline constexpr uint32_t timerPeriodMilliseconds = 50;
inline constexpr uint32_t stopWaitMilliseconds = 4000;

inline constexpr char romReadFailedMessage[] = "Loading romfile failed.";
inline constexpr char romVersionMessage[] = "Wrong ROM version. Version 10.0 needed.";

// The running emulation thread's handle, or nullptr. Window thread only.
extern HostThread emulationThread;
// The run loop's result (2 stopped, 5 illegal opcode), stored by the emulation thread when
// runCpu returns, before its close request; 0 while none has been stored.
extern std::atomic<int32_t> runResult;
// Set when the ROM image could not be used: no emulation thread exists for the whole run.
extern bool romFailed;

// The run loop the emulation thread runs: runCpu, unless a program that debugs installs a loop
// of its own (with runCpu's results: 2 stopped, 5 illegal opcode) before it starts the thread.
extern int32_t (*emulationRunLoop)();

// The emulation thread's body: runs emulationRunLoop (the hardware timing mode's loop in that
// mode, frontend/session/timing_session.h), stores runResult, and after an illegal opcode
// asks the window to close (host requestClose). Returns 0, the thread's exit code.
uint32_t threadMain();

// The machine start of window creation: loadRom; when it gives 1, loadState and start the
// emulation thread, and return whether the thread was created. Otherwise set romFailed, point
// `message` at the text to show for the ROM's result (romReadFailedMessage for -1,
// romVersionMessage for -2, nullptr for any other) and return true: the window opens all the
// same. `message` is nullptr whenever nothing is to be shown.
bool startMachine(const char*& message);

// Where a machine start takes the calculator's state from: the state file (the program's
// start), or nowhere (a start afresh: coldResetMachine, hardware/machine_files.h).
enum class StartState { FromStateFile, Cold };

// startMachine for a ROM image the caller has loaded (romResult as loadRom or loadRomImage
// gave it), as a program that changes its ROM while it runs needs: romFailed is cleared first,
// so that a good image after a failed one starts the thread. No thread may run.
bool startLoadedMachine(int romResult, StartState state, const char*& message);

// startLoadedMachine with the machine of a snapshot in place of the state file: for a usable
// ROM image (romResult as loadRom gave it) the snapshot put in place and the thread started,
// the processor asleep on its halt when the snapshot was taken so.
struct MachineSnapshot;
bool startSnapshotMachine(int romResult, const MachineSnapshot& snapshot, const char*& message);

// Starts an emulation thread on the machine as it stands (runCpu re-derives the fetch position
// from PC): used by startMachine, and to keep the calculator running after a stop (a failed
// save). False when there already is a thread or none could be created. `halted`: the
// processor sleeps on a halt first (a snapshot taken so), until a request wakes it.
bool startEmulationThread(bool halted = false);

// The timer tick: while the key tracker is active, deliver its next key code (deliverKey);
// otherwise store ControlRepaint only into an empty controlWord (compare-exchange) and then
// wake the emulation thread. A halt (the sleeping processor is left asleep), an interrupt
// request not yet taken (taking it repaints), a stop or an illegal-opcode report is left as it
// is.
// In the hardware timing mode the tick asks the host for a repaint when the LCD's look has
// changed (lcdLookChanged, frontend/session/timing_session.h) and does nothing else.
void onTimer();

// Set by stopEmulation and stopEmulationKeepingIt just before their ControlStop, cleared when
// a thread starts or a stop is withdrawn: a run loop that also takes ControlStop for pauses of
// its own (frontend/debugging/debug_session.h) ends the thread when it is set, however the
// stops met in the word.
extern std::atomic<bool> endRequested;

// Posts ControlStop and waits up to stopWaitMilliseconds for the thread to end; terminates it
// when it did not. Releases the handle and clears emulationThread. True when the thread ended
// by itself; false when there was no thread or it had to be terminated.
bool stopEmulation();

// Switches the running calculator (or the next one) to the timing `mode` (hardware/timing.h).
// Every key held is let go first; a running thread is stopped and started again in the new
// mode, the machine as it stands. False when the thread could not be stopped or started again.
bool changeTimingMode(TimingMode mode);

// The stop before a save, which must not lose the calculator: posts ControlStop and waits up
// to stopWaitMilliseconds. When the thread ended, releases it as stopEmulation does: true.
// When it did not (it is frozen, or busy beyond the wait), the stop request is withdrawn (the
// control word holds again what it held before, a halt included) and the thread is kept, so
// that it runs on when it comes back: false, emulationThread unchanged. Never terminates the
// thread. False without a thread.
bool stopEmulationKeepingIt();

// The emulation control as at program start: no emulation thread, no run result, the ROM not
// failed, an idle key tracker. Part of resetFrontEnd (frontend/session/closing.h).
void resetEmulationControl();
