// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The link cable in the window: the system menu's Send file to calculator... (the common open
// dialog, several files at once), Receive from calculator... (a folder chosen in the shell's
// folder dialog, remembered under HKCU\Software\Abacore as ReceiveFolder) and Cancel transfer;
// calculator files dropped on the window; the transfer's progress in the title; one message
// box with each transfer's outcome. The transfer runs on the emulation thread inside the
// calculator's port-7 accesses (link/link_transfer.h); this side arms it, polls it on the
// 50 ms timer and never waits for it. comdlg32, shell32, ole32 and advapi32 are system DLLs.

#include "frontend/win32/win32_program.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "frontend/capture/capture.h"
#include "frontend/link/link_requests.h"
#include "frontend/session/emulation_control.h"
#include "link/link_files.h"
#include "link/link_transfer.h"

namespace {

// System-menu identifiers keep their low four bits clear (capture_menu.cpp has 0x0110-0x0150
// and 0x0210-0x0280).
constexpr UINT commandSendFiles = 0x0160;
constexpr UINT commandReceive = 0x0170;
constexpr UINT commandCancelTransfer = 0x0180;

constexpr UINT outcomeMessage = WM_APP + 2;  // an outcome waits for its box

constexpr char receiveFolderValue[] = "ReceiveFolder";
// Room for a few hundred names chosen at once.
constexpr DWORD selectionCapacity = 64 * 1024;

std::deque<TransferOutcome> outcomes;
bool outcomeShowing = false;
std::string shownTitle = windowCaption;
int menuShown = -1;  // the menu's state as last set (busy, waiting receive)
bool comStarted = false;

void showError(const std::string& text) {
    MessageBoxA(mainWindow, text.c_str(), windowCaption, MB_OK | MB_ICONERROR);
}

bool calculatorRuns() {
    if (emulationThread) return true;
    showError(
        "No calculator is running (its ROM image could not be used): nothing can be sent to it or "
        "received from it.");
    return false;
}

void updateLinkMenu() {
    const LinkState state = linkState();
    const int shown = (state.busy ? 1 : 0) | (state.waitingReceive ? 2 : 0);
    if (shown == menuShown) return;
    HMENU menu = GetSystemMenu(mainWindow, FALSE);
    if (!menu) return;
    menuShown = shown;
    const UINT on = MF_BYCOMMAND | MF_ENABLED, off = MF_BYCOMMAND | MF_GRAYED;
    EnableMenuItem(menu, commandSendFiles, state.busy && !state.waitingReceive ? off : on);
    EnableMenuItem(menu, commandReceive, state.busy ? off : on);
    EnableMenuItem(menu, commandCancelTransfer, state.busy ? on : off);
}

// The title and the menu at once after a request, not at the next tick.
void showLinkState() {
    showWindowTitle();
    updateLinkMenu();
}

void send(const std::vector<std::string>& names, SendSource source) {
    if (names.empty() || !calculatorRuns()) return;
    const std::string refusal = requestSend(names, source);
    if (!refusal.empty()) showError(refusal);
    showLinkState();
}

void chooseFilesToSend() {
    if (!calculatorRuns()) return;
    std::vector<char> selection(selectionCapacity, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    dialog.lpstrFilter = "Calculator files (*.85?)\0*.85?\0All files\0*.*\0";
    dialog.lpstrFile = selection.data();
    dialog.nMaxFile = selectionCapacity;
    dialog.lpstrTitle = "Send file to calculator";
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                   OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&dialog)) {
        const DWORD error = CommDlgExtendedError();
        if (error == FNERR_BUFFERTOOSMALL)
            showError(
                "Too many files were chosen at once: nothing is sent. Choose fewer, or send a "
                "group file.");
        else if (error != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "The open dialog could not be shown (error 0x%lx).",
                          error);
            showError(text);
        }
        return;
    }
    send(splitFileSelection(selection.data(), selection.size()), SendSource::Chosen);
}

// A full folder name typed into the folder dialog's Folder box is taken as typed: Windows'
// dialog does so, Wine's returns the folder selected in its tree instead. The dialog's own
// window procedure, subclassed, sees the OK first.
WNDPROC folderDialogProc = nullptr;
std::string typedFolder;

BOOL CALLBACK findEditBox(HWND child, LPARAM found) {
    char className[16] = "";
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

bool isFullFolderName(const char* name) {
    const bool drive = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
                       name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    const bool network = name[0] == '\\' && name[1] == '\\';
    const DWORD attributes = GetFileAttributesA(name);
    return (drive || network) && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

LRESULT CALLBACK folderDialogSubclass(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        HWND edit = nullptr;
        EnumChildWindows(dialog, findEditBox, reinterpret_cast<LPARAM>(&edit));
        char text[MAX_PATH] = "";
        if (edit && GetWindowTextA(edit, text, sizeof text) > 0 && isFullFolderName(text)) {
            typedFolder = text;
            return CallWindowProcA(folderDialogProc, dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }
    return CallWindowProcA(folderDialogProc, dialog, message, wParam, lParam);
}

// The dialog's caption, the remembered folder selected, the Folder box watched.
int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        SetWindowTextA(dialog, "Receive from calculator");
        const char* folder = reinterpret_cast<const char*>(data);
        if (folder && *folder)
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder));
        folderDialogProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(folderDialogSubclass)));
    }
    return 0;
}

// The shell's folder dialog with `prompt` above its tree, starting in the remembered folder:
// true with the folder chosen; false when the user cancelled or the place chosen is no folder
// of this computer's (said with `nothing`).
bool browseForFolder(const char* prompt, const char* nothing, std::string& chosenFolder) {
    // The folder dialog is a COM object of the window's thread.
    if (!comStarted) comStarted = SUCCEEDED(OleInitialize(nullptr));
    const std::string remembered = readSetting(receiveFolderValue);
    char display[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.hwndOwner = mainWindow;
    info.pszDisplayName = display;
    info.lpszTitle = prompt;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(remembered.c_str());
    typedFolder.clear();
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    char folder[MAX_PATH] = "";
    bool named = false;
    if (chosen) {
        named = SHGetPathFromIDListA(chosen, folder);
        CoTaskMemFree(chosen);
    } else if (!typedFolder.empty()) {
        named = std::snprintf(folder, sizeof folder, "%s", typedFolder.c_str()) <
                static_cast<int>(sizeof folder);
    } else {
        return false;
    }
    if (!named || !folder[0]) {
        showError(std::string("The place chosen is no folder of this computer's files: ") +
                  nothing + ".");
        return false;
    }
    chosenFolder = folder;
    return true;
}

void chooseReceiveFolder() {
    if (!calculatorRuns()) return;
    if (!linkIdle()) {
        showError(
            "Another transfer is under way: nothing is received. Wait for it to end, or end it "
            "with "
            "Cancel transfer in the window's menu.");
        return;
    }
    std::string folder;
    if (!browseForFolder("The folder for the calculator's variables. Then send them from the "
                         "calculator (2nd, LINK, SEND).",
                         "nothing is received there", folder))
        return;
    const std::string refusal = requestReceive(folder);
    if (!refusal.empty()) {
        showError(refusal);
        return;
    }
    writeSetting(receiveFolderValue, folder);
    showLinkState();
}

void cancelTransfer() {
    requestCancel();
    showLinkState();
}

UINT outcomeIcon(OutcomeLevel level) {
    switch (level) {
    case OutcomeLevel::AllWell: return MB_ICONINFORMATION;
    case OutcomeLevel::SomeFailed: return MB_ICONWARNING;
    case OutcomeLevel::NothingWent: break;
    }
    return MB_ICONERROR;
}

constexpr char keptChoices[] =
    "\n\nContinue: choose another folder. Try Again: write into the same folder again. "
    "Cancel: discard them.";

// An outcome whose received variables could not be written: the user chooses another folder,
// tries the same again or discards them (after a second question), until none is kept. The
// calculator has sent them already; nothing is dropped without the user's word.
void showOutcome(TransferOutcome outcome) {
    while (outcome.unwrittenKept) {
        const int answer =
            MessageBoxA(mainWindow, (outcome.text + keptChoices).c_str(), windowCaption,
                        MB_CANCELTRYCONTINUE | MB_DEFBUTTON3 | MB_ICONWARNING);
        std::string folder;
        if (answer == IDCONTINUE) {
            if (browseForFolder("The folder for the received variables that are kept.",
                                "nothing is written there", folder)) {
                outcome = writeUnwritten(folder);
                if (!outcome.unwrittenKept) writeSetting(receiveFolderValue, folder);
            }
        } else if (answer == IDTRYAGAIN) {
            outcome = writeUnwritten(unwrittenFolder());
        } else if (MessageBoxA(mainWindow, discardQuestion().c_str(), windowCaption,
                               MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES) {
            discardUnwrittenVariables();
            return;
        }
    }
    MessageBoxA(mainWindow, outcome.text.c_str(), windowCaption,
                MB_OK | outcomeIcon(outcome.level));
}

}  // namespace

void addLinkMenu(HWND window) {
    DragAcceptFiles(window, TRUE);
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, commandSendFiles, "Sen&d file to calculator...");
    AppendMenuA(menu, MF_STRING, commandReceive, "R&eceive from calculator...");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, commandCancelTransfer, "Cance&l transfer");
    menuShown = 0;
}

bool onLinkCommand(UINT command) {
    switch (command & 0xFFF0) {
    case commandSendFiles: chooseFilesToSend(); return true;
    case commandReceive: chooseReceiveFolder(); return true;
    case commandCancelTransfer: cancelTransfer(); return true;
    default: return false;
    }
}

void onDropFiles(HDROP drop) {
    std::vector<std::string> names;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::string name(length + 1, '\0');
        if (length == 0 || DragQueryFileA(drop, i, name.data(), length + 1) != length) continue;
        name.resize(length);
        names.push_back(std::move(name));
    }
    DragFinish(drop);
    send(names, SendSource::Dropped);
}

void sendFilesAsDropped(const std::vector<std::string>& names) { send(names, SendSource::Dropped); }

// An outcome's box waits for the message loop, outside the timer's call; one box at a time,
// the next once it is closed.
void linkTick() {
    TransferOutcome outcome;
    if (pollTransfer(outcome)) {
        outcomes.push_back(std::move(outcome));
        if (!outcomeShowing) PostMessageA(mainWindow, outcomeMessage, 0, 0);
    }
    showLinkState();
}

bool onLinkMessage(UINT message) {
    if (message != outcomeMessage) return false;
    if (outcomeShowing) return true;
    outcomeShowing = true;
    while (!outcomes.empty()) {
        TransferOutcome outcome = std::move(outcomes.front());
        outcomes.pop_front();
        showOutcome(std::move(outcome));
    }
    outcomeShowing = false;
    return true;
}

// The emulation thread has stopped: what was received whole is written, and the program ends
// without a box, unless received variables could not be written: they are not left behind
// without the user's word.
void finishLinkOnClose() {
    requestCancel();
    TransferOutcome outcome;
    const bool ended = pollTransfer(outcome);
    if (unwrittenCount() == 0) return;
    // Kept from an earlier outcome whose box has not come yet: the same folder once more first.
    if (!ended || !outcome.unwrittenKept) outcome = writeUnwritten(unwrittenFolder());
    showOutcome(std::move(outcome));
}

void showWindowTitle() {
    const std::string title =
        windowTitle((windowCaption + speedTitleMark()).c_str(), gifRecordingActive());
    if (title == shownTitle) return;
    shownTitle = title;
    SetWindowTextA(mainWindow, title.c_str());
}
