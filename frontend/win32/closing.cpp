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

void handleClose(HWND window);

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

namespace {

void handleClose(HWND window) {
    switch (closeStep()) {
    case CloseStep::ReportIllegalOpcode: {
        char text[illegalOpcodeReportCapacity];
        formatIllegalOpcodeReport(regs.pc, text);
        MessageBoxA(nullptr, text, windowCaption, MB_OK | MB_ICONERROR);
        forgetEndedThread();
        DestroyWindow(window);
        return;
    }
    case CloseStep::Destroy:
        DestroyWindow(window);
        return;
    case CloseStep::AskToSave:
        break;
    }
    INT_PTR answer = DialogBoxParamA(appInstance, resourceName(savePromptId), window,
                                     savePromptProc, 0);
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
        return;
    }
    }
}

}  // namespace
