// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Closing the main window: the save prompt (dialog 106) and the error boxes of the portable
// close sequence (frontend/session/closing.h), and the system's log-off or shutdown, which goes the
// same way as the user's close. Every box here is modal, so each answer is given inside the
// call that shows it.

#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/win32/win32_program.h"

namespace {

// The prompt's buttons end it with their identifiers: Yes or Enter 6, No 7, Cancel, Esc or
// the close box 2.
INT_PTR CALLBACK savePromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;  // the focus goes to the first control, Yes
    case WM_COMMAND: EndDialog(dialog, LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

// Any result but Yes and No, a failure to show the dialog included, is Cancel.
PromptAnswer toPromptAnswer(INT_PTR result) {
    switch (result) {
    case IDYES: return PromptAnswer::Yes;
    case IDNO: return PromptAnswer::No;
    default: return PromptAnswer::Cancel;
    }
}

void showSavePrompt() {
    INT_PTR result =
        DialogBoxParamA(appInstance, resourceName(savePromptId), mainWindow, savePromptProc, 0);
    savePromptAnswered(toPromptAnswer(result));
}

// The illegal-opcode report has no owner window; the failed save's box belongs to the window,
// which stays.
// After the report a new start is offered; Close ends the program as before.
void showError(CloseError kind, const char* text) {
    HWND owner = kind == CloseError::SaveFailed ? mainWindow : nullptr;
    MessageBoxA(owner, text, windowCaption, MB_OK | MB_ICONERROR);
    if (kind == CloseError::IllegalOpcode && offerIllegalOpcodeRecovery()) {
        illegalOpcodeRecovered();
        return;
    }
    errorBoxClosed();
}

// A recording running is finished and kept first, and a transfer under way ends.
void closeWindow() {
    finishRecordingOnClose();
    finishLinkOnClose();
    DestroyWindow(mainWindow);
}

}  // namespace

void installWin32Closing() { installCloseHost(CloseHost{showSavePrompt, showError, closeWindow}); }

void onClose(HWND) { closeRequested(); }

bool onQueryEndSession(HWND window) {
    onClose(window);
    return emulationThread == nullptr;
}
