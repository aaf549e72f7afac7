// Closing the main window: the illegal-opcode report, the save prompt with its outcome, and
// the system's log-off or shutdown, which goes the same way as the user's close.

#include "core/registers.h"
#include "frontend/close_decision.h"
#include "frontend/emulation_control.h"
#include "frontend/illegal_opcode_report.h"
#include "frontend/win32/win32_program.h"

namespace {

// The prompt's buttons end it with their identifiers: Yes or Enter 6, No 7, Cancel, Esc or
// the close box 2.
INT_PTR CALLBACK savePromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;  // the focus goes to the first control, Yes
    case WM_COMMAND:
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

// Set while a close is being handled: the prompt's and the report's message loops can deliver
// another WM_CLOSE (or a shutdown query), which must not open a second prompt or report.
bool closeInProgress = false;

// The emulation thread has ended on an illegal opcode: report it in a box with no owner
// window, and close without saving.
void reportIllegalOpcode(HWND window) {
    char text[illegalOpcodeReportCapacity];
    formatIllegalOpcodeReport(regs.pc, text);
    MessageBoxA(nullptr, text, windowCaption, MB_OK | MB_ICONERROR);
    forgetEndedThread();
    DestroyWindow(window);
}

// An illegal opcode met while a prompt or box of this handler was open: its close request
// was ignored by onClose, so it is reported now.
bool reportedLateIllegalOpcode(HWND window) {
    if (closeStep() != CloseStep::ReportIllegalOpcode) return false;
    reportIllegalOpcode(window);
    return true;
}

void handleClose(HWND window) {
    switch (closeStep()) {
    case CloseStep::ReportIllegalOpcode:
        reportIllegalOpcode(window);
        return;
    case CloseStep::Destroy:
        DestroyWindow(window);
        return;
    case CloseStep::AskToSave:
        break;
    }
    INT_PTR answer = DialogBoxParamA(appInstance, resourceName(savePromptId), window,
                                     savePromptProc, 0);
    if (reportedLateIllegalOpcode(window)) return;
    switch (answerSavePrompt(static_cast<int32_t>(answer), window)) {
    case PromptOutcome::KeepRunning:
        return;
    case PromptOutcome::Destroy:
        DestroyWindow(window);
        return;
    case PromptOutcome::SaveFailed: {
        char text[saveFailedMessageCapacity];
        formatSaveFailedMessage(text);
        MessageBoxA(window, text, windowCaption, MB_OK | MB_ICONERROR);
        reportedLateIllegalOpcode(window);
        return;
    }
    }
}

}  // namespace

void onClose(HWND window) {
    if (closeInProgress) return;
    closeInProgress = true;
    handleClose(window);
    closeInProgress = false;
}

bool onQueryEndSession(HWND window) {
    onClose(window);
    return emulationThread == nullptr;
}
