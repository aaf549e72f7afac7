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
// A failed save loses nothing: the calculator goes on from where it stopped.
PromptOutcome answerSavePrompt(PromptAnswer answer) {
    if (answer != PromptAnswer::Yes && answer != PromptAnswer::No)
        return PromptOutcome::KeepRunning;
    bool stopped = stopEmulation();
    if (answer == PromptAnswer::No || !stopped) return PromptOutcome::Destroy;
    if (saveState() == 1) return PromptOutcome::Destroy;
    startEmulationThread();
    return PromptOutcome::SaveFailed;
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
