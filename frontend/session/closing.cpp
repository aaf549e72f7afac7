// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/closing.h"

#include "core/registers.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/illegal_opcode_report.h"

namespace {

void noPrompt() { savePromptAnswered(PromptAnswer::Cancel); }
void noError(CloseError, const char*) { errorBoxClosed(); }
void noClose() {}

constexpr CloseHost noCloseHost{noPrompt, noError, noClose};
CloseHost closeHost = noCloseHost;

// What is open while a close is being handled.
// Closed: the window has been asked to close, and nothing more is done.
enum class CloseState { Idle, Prompting, ReportingIllegalOpcode, ReportingSaveFailure, Closed };
CloseState state = CloseState::Idle;

void closeWindow() {
    state = CloseState::Closed;
    closeHost.closeWindow();
}

// The texts live here, so a host may show them after its call returns.
char illegalOpcodeText[illegalOpcodeReportCapacity];
char saveFailedText[saveFailedMessageCapacity];

// The state is set before each host call: a modal host answers inside it.
void reportIllegalOpcode() {
    formatIllegalOpcodeReport(regs.pc, illegalOpcodeText);
    state = CloseState::ReportingIllegalOpcode;
    closeHost.showError(CloseError::IllegalOpcode, illegalOpcodeText);
}

// An illegal opcode met while the prompt or the save error was open: its close request was
// ignored, so it is reported now.
bool reportedLateIllegalOpcode() {
    if (closeStep() != CloseStep::ReportIllegalOpcode) return false;
    reportIllegalOpcode();
    return true;
}

}  // namespace

void installCloseHost(const CloseHost& host) {
    closeHost = host;
    state = CloseState::Idle;
}

void resetCloseSequence() { installCloseHost(noCloseHost); }

void resetFrontEnd() {
    resetEmulationControl();
    resetCloseSequence();
}

bool closeInProgress() { return state != CloseState::Idle && state != CloseState::Closed; }

void closeRequested() {
    if (state != CloseState::Idle) return;
    switch (closeStep()) {
    case CloseStep::ReportIllegalOpcode: reportIllegalOpcode(); return;
    case CloseStep::Destroy: closeWindow(); return;
    case CloseStep::AskToSave:
        state = CloseState::Prompting;
        closeHost.showSavePrompt();
        return;
    }
}

void savePromptAnswered(PromptAnswer answer) {
    if (state != CloseState::Prompting) return;
    state = CloseState::Idle;
    if (reportedLateIllegalOpcode()) return;
    const PromptOutcome outcome = answerSavePrompt(answer);
    switch (outcome) {
    case PromptOutcome::KeepRunning: return;
    case PromptOutcome::Destroy: closeWindow(); return;
    case PromptOutcome::SaveFailed:
    case PromptOutcome::StopFailed:
        if (outcome == PromptOutcome::SaveFailed) formatSaveFailedMessage(saveFailedText);
        else formatStopFailedMessage(saveFailedText);
        state = CloseState::ReportingSaveFailure;
        closeHost.showError(CloseError::SaveFailed, saveFailedText);
        return;
    }
}

void illegalOpcodeRecovered() {
    if (state == CloseState::ReportingIllegalOpcode) state = CloseState::Idle;
}

void errorBoxClosed() {
    switch (state) {
    case CloseState::ReportingIllegalOpcode:
        state = CloseState::Idle;
        forgetEndedThread();
        closeWindow();
        return;
    case CloseState::ReportingSaveFailure:
        state = CloseState::Idle;
        reportedLateIllegalOpcode();
        return;
    case CloseState::Idle:
    case CloseState::Prompting:
    case CloseState::Closed: return;
    }
}
