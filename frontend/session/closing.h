// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The close sequence of a window program, the same in every host: the illegal-opcode report,
// the save prompt with its outcome (a failed save is reported and the calculator runs on), no
// prompt inside a prompt, and an illegal opcode met while a box is open reported after it.
//
// The host shows the boxes and closes the window through a CloseHost; it may show them modally
// (the Windows program answers inside showSavePrompt) or not (answering later from its main
// loop). Every call runs on the window thread:
//
//   a close request (the user's, the emulation thread's requestClose, a log-off)
//       -> closeRequested()
//   the prompt's answer           -> savePromptAnswered(answer)
//   an error box was dismissed    -> errorBoxClosed()
//
// The sequence, from closeRequested():
//   illegal opcode ended the run: showError(IllegalOpcode, "Illegal Z80 opcode at PC 0x...");
//       when it is dismissed the ended thread is forgotten and the window closed, unsaved
//       (unless the host then offers a new start and takes it: illegalOpcodeRecovered).
//   the ROM failed: closeWindow() at once (nothing runs, nothing to save).
//   otherwise: showSavePrompt(); the answer as answerSavePrompt (frontend/session/close_decision.h)
//       decides: Cancel keeps running, Yes/No close the window, a failed save (or a
//       calculator that did not stop for it) shows showError(SaveFailed, "The calculator state
//       could not be saved to ...") and the calculator runs on.
// While a prompt or box is open, and once the window has been closed, further close requests
// are ignored.

#include "frontend/session/close_decision.h"

enum class CloseError {
    IllegalOpcode,  // the program ends after it: a box of its own, not owned by the window
    SaveFailed,     // the calculator runs on: a box owned by the window
};

struct CloseHost {
    // Shows "Save calculator state?" with Yes (the default), No and Cancel; the answer comes
    // through savePromptAnswered, during this call or later. A prompt that cannot be shown is
    // answered Cancel.
    void (*showSavePrompt)();
    // Shows the error text (copied by a host that shows it after returning) with an error icon
    // and the caption "Abacore 1.0"; its dismissal comes through errorBoxClosed, during this
    // call or later.
    void (*showError)(CloseError kind, const char* text);
    // Destroys the main window; the program then ends.
    void (*closeWindow)();
};

// Installs the host's boxes and starts a new sequence. Until a host is installed, a prompt is
// answered Cancel and an error box counts as dismissed at once.
void installCloseHost(const CloseHost& host);

void closeRequested();
void savePromptAnswered(PromptAnswer answer);
void errorBoxClosed();
// In place of errorBoxClosed for the illegal-opcode report: the host has offered Reset and Load
// state and put a machine in place with a new thread (restartWithSnapshot,
// frontend/session/machine_service.h); the window stays and the sequence begins anew.
void illegalOpcodeRecovered();

// True while a prompt or box of the sequence is open.
bool closeInProgress();

// The sequence as at program start: nothing open, no host's boxes. Part of resetFrontEnd.
void resetCloseSequence();

// The front end as at program start: no emulation thread, no run result, the ROM not failed,
// an idle key tracker and a close sequence with nothing open and no host's boxes. The
// installed host services stay. For tests, never while an emulation thread runs; the other
// rooms have resetCore, resetHardware, resetMachineFiles and resetLink.
void resetFrontEnd();
