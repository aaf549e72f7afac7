// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/close_decision.h"

#include <cstdio>

#include "frontend/session/emulation_control.h"
#include "hardware/machine_files.h"

CloseStep closeStep() {
    if (runResult.load() == ControlIllegalOpcode) return CloseStep::ReportIllegalOpcode;
    if (romFailed) return CloseStep::Destroy;
    return CloseStep::AskToSave;
}

void forgetEndedThread() {
    if (!emulationThread) return;
    frontEndHost.releaseThread(emulationThread);
    emulationThread = nullptr;
}

// The stop comes before the save, so the file is written from a processor that no longer runs.
// A failed save or stop loses nothing: the calculator goes on from where it stopped.
PromptOutcome answerSavePrompt(PromptAnswer answer) {
    if (answer == PromptAnswer::No) {
        stopEmulation();
        return PromptOutcome::Destroy;
    }
    if (answer != PromptAnswer::Yes) return PromptOutcome::KeepRunning;
    if (!stopEmulationKeepingIt())
        return emulationThread ? PromptOutcome::StopFailed : PromptOutcome::Destroy;
    if (saveState() == 1) return PromptOutcome::Destroy;
    startEmulationThread();
    return PromptOutcome::SaveFailed;
}

void formatStopFailedMessage(char (&text)[saveFailedMessageCapacity]) {
    std::snprintf(text, sizeof text,
                  "The calculator state could not be saved to %s: the calculator did not stop "
                  "within %u seconds. Try again in a moment, or close with No.",
                  stateFileName(), unsigned(stopWaitMilliseconds / 1000));
}

void formatSaveFailedMessage(char (&text)[saveFailedMessageCapacity]) {
    const char* reason = saveFailureReason();
    if (*reason) {
        std::snprintf(text, sizeof text, "The calculator state could not be saved to %s: %s.",
                      stateFileName(), reason);
    } else {
        std::snprintf(text, sizeof text, "The calculator state could not be saved to %s.",
                      stateFileName());
    }
}
