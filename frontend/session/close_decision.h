// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The portable decisions of closing the main window, which the close sequence
// (frontend/session/closing.h) strings together: what a close means in the machine's present state,
// and what the save prompt's answer does.

#include <cstddef>
#include <cstdint>

#include "frontend/host/host_services.h"

enum class CloseStep { ReportIllegalOpcode, Destroy, AskToSave };

// runResult 5 first, then romFailed, else the prompt.
CloseStep closeStep();

// Releases the handle of a thread that has ended by itself (after the illegal opcode) and
// clears emulationThread. No stop request is posted.
void forgetEndedThread();

// The save prompt's answers. Yes is the default button (Enter); Cancel is also Escape and the
// prompt's close box, and stands for any prompt that could not be shown or answered.
enum class PromptAnswer { Yes, No, Cancel };

// StopFailed: the emulation thread did not stop for the save; it is kept and runs on.
enum class PromptOutcome { KeepRunning, Destroy, SaveFailed, StopFailed };

// Acts on the save prompt's answer:
//   Yes: stopEmulationKeepingIt; when it stopped, saveState; Destroy, unless the save failed:
//        then a new emulation thread continues from the state where it stopped (SaveFailed,
//        the window stays and shows the error). A thread that did not stop within the wait is
//        kept, the window stays and nothing is written (StopFailed): the state is never
//        thrown away unasked.
//   No:  stopEmulation, Destroy.
//   Cancel: KeepRunning; the emulation thread is not touched.
PromptOutcome answerSavePrompt(PromptAnswer answer);

inline constexpr size_t saveFailedMessageCapacity = 1024;

// For the error box after a failed saveState: "The calculator state could not be saved to
// <stateFileName>: <saveFailureReason>.", or without a known reason "The calculator state could
// not be saved to <stateFileName>."
void formatSaveFailedMessage(char (&text)[saveFailedMessageCapacity]);

// For the error box after StopFailed: "The calculator state could not be saved to
// <stateFileName>: the calculator did not stop within 4 seconds. Try again in a moment, or
// close with No."
void formatStopFailedMessage(char (&text)[saveFailedMessageCapacity]);
