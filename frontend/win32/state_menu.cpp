// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The system menu's saved states: Save state as... and Load state... (the common dialogs), the
// four quick slots (Slot1.bin ... Slot4.bin beside the state file, each entry with its time),
// Restart and Reset calculator... (which offers to save first to Before-reset.bin); Ctrl+Shift+
// 1-4 save to a slot, Ctrl+Alt+1-4 load one, Ctrl+R held runs the last minute backwards. Every
// snapshot goes through the machine service (frontend/session/machine_service.h).

#include "frontend/win32/win32_program.h"

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "frontend/input/pc_keyboard.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/machine_service.h"
#include "frontend/session/rewind_history.h"
#include "hardware/lcd.h"
#include "hardware/machine_files.h"
#include "hardware/snapshot_files.h"

namespace {

// System-menu identifiers keep their low four bits clear (the others lie below 0x0700).
constexpr UINT commandSaveAs = 0x0710;
constexpr UINT commandLoad = 0x0720;
constexpr UINT commandRestart = 0x0730;
constexpr UINT commandReset = 0x0740;
// Slot n has the identifier commandSaveSlot + 0x10 * (n - 1), so slot 3 saves with 0x0830. The
// four save entries end at 0x0840, short of commandLoadSlot.
constexpr UINT commandSaveSlot = 0x0810;  // + 0x10 for each slot after the first
constexpr UINT commandLoadSlot = 0x0910;
constexpr unsigned slotCount = 4;

HMENU slotsMenu = nullptr;
bool rewinding = false;

// A file of that name in the state file's folder.
std::string besideStateFile(const char* name) {
    const std::string state = stateFileName();
    // The cut keeps the separator itself: "C:\calc\State.bin" gives "C:\calc\" plus the name. A
    // state file name without any separator gives the bare name, which Windows resolves against
    // the current directory.
    const size_t cut = state.find_last_of("\\/:");
    return (cut == std::string::npos ? std::string() : state.substr(0, cut + 1)) + name;
}

std::string slotFile(unsigned slot) {
    return besideStateFile(("Slot" + std::to_string(slot) + ".bin").c_str());
}

// The guard of the commands here that take or replace the machine's state: there must be a thread,
// and its run must not have ended with a result other than 0.
bool running() { return emulationThread && runResult.load() == 0; }

void showError(const std::string& heading, const std::string& fileName, const char* reason) {
    const std::string text = heading + "\n\n\"" + fileName + "\" " + reason + ".";
    MessageBoxA(mainWindow, text.c_str(), windowCaption, MB_OK | MB_ICONERROR);
}

// "Save to slot 1 (14:02:33, 31.12.)\tCtrl+Shift+1" or "... (empty)...".
std::string slotLabel(unsigned slot, bool load) {
    WIN32_FILE_ATTRIBUTE_DATA facts;
    FILETIME local;
    SYSTEMTIME when{};
    // The order matters: each call fills what the next one reads. The first failure ends the chain
    // and the label says "empty".
    const bool saved =
        GetFileAttributesExA(slotFile(slot).c_str(), GetFileExInfoStandard, &facts) &&
        FileTimeToLocalFileTime(&facts.ftLastWriteTime, &local) &&
        FileTimeToSystemTime(&local, &when);
    char time[32] = "empty";
    if (saved)
        std::snprintf(time, sizeof time, "%02u:%02u:%02u, %02u.%02u.", when.wHour, when.wMinute,
                      when.wSecond, when.wDay, when.wMonth);
    char label[96];
    // The ampersand stands before the digit, so 1 to 4 pick the entry in the open menu, and the
    // tab sets the shortcut apart. An empty slot 2 gives "Load slot &2 (empty)\tCtrl+Alt+2".
    std::snprintf(label, sizeof label, "%s%u (%s)\tCtrl+%s+%u",
                  load ? "Load slot &" : "Save to slot &", slot, time, load ? "Alt" : "Shift",
                  slot);
    return label;
}

// The LCD a slot's state shows, 128 x 64, lit pixels white on black as the window shows them;
// nullptr for an empty slot or one that cannot be read.
HBITMAP slotPicture(unsigned slot) {
    // One buffer serves all calls, and each load overwrites it. The bitmap returned has pixels of
    // its own and does not depend on it.
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!loadSnapshotFile(slotFile(slot).c_str(), snapshot, reason)) return nullptr;
    // The LCD's memory: 0xFC00, or in the hardware mode the page port 0 chose.
    const uint32_t base =
        snapshot.timed ? 0x4000u + 0x100u * (snapshot.timing.lcdPage & 0x3Fu) : 0x7C00u;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = lcdWidth;
    info.bmiHeader.biHeight = -int32_t(lcdHeight);  // top row first
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel, rows need no padding, so the loop below can fill the picture as one
    // flat array.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return nullptr;
    auto* pixels = static_cast<uint32_t*>(bits);
    for (uint32_t i = 0; i < lcdWidth * lcdHeight; ++i) {
        // Eight pixels share a byte, the leftmost in the top bit, and a row takes 16 bytes. Pixel
        // 130 is row 1, column 2: byte base + 16, mask 0x20. In the hardware mode an lcdPage of
        // 0x3C gives base 0x7C00, the same as in the other mode.
        const uint8_t byte = snapshot.state.ram[base + i / 8];
        pixels[i] = byte & (0x80 >> (i % 8)) ? 0xFFFFFF : 0x000000;
    }
    return bitmap;
}

// Each Load entry with the slot's picture beside its time.
HBITMAP slotPictures[slotCount + 1] = {};

// Reads the four slot files again and rewrites both entries of each slot. It does nothing until
// addStateMenu has made the submenu.
void relabelSlots() {
    if (!slotsMenu) return;
    for (unsigned slot = 1; slot <= slotCount; ++slot) {
        const UINT save = commandSaveSlot + 0x10 * (slot - 1);
        const UINT load = commandLoadSlot + 0x10 * (slot - 1);
        // The identifier is passed twice, to find the entry and as its new identifier. Another
        // value in the second place would cut the entry off from onStateCommand and from the next
        // relabelling.
        ModifyMenuA(slotsMenu, save, MF_BYCOMMAND | MF_STRING, save,
                    slotLabel(slot, false).c_str());
        ModifyMenuA(slotsMenu, load, MF_BYCOMMAND | MF_STRING, load, slotLabel(slot, true).c_str());
        HBITMAP picture = slotPicture(slot);
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_BITMAP;
        item.hbmpItem = picture;
        // The entry gets its new picture before the old one is deleted, so the menu never holds a
        // deleted bitmap. A null picture, for an empty or unreadable slot, removes the old one.
        SetMenuItemInfoA(slotsMenu, load, FALSE, &item);
        if (slotPictures[slot]) DeleteObject(slotPictures[slot]);
        // The menu does not free an entry's bitmap, so the handle is kept here until the next
        // relabelling replaces it. Slots count from 1; element 0 stays unused.
        slotPictures[slot] = picture;
    }
}

// Returns true only once the file is written; confirmReset relies on this before it clears the
// memory. Without a running machine it returns false and shows nothing.
bool saveStateTo(const std::string& fileName) {
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!running()) return false;
    if (!takeMachineSnapshot(snapshot, reason)) {
        showError("The state was not saved.", fileName, reason);
        return false;
    }
    // Only a result of 1 counts as written. When saveFailureReason gives an empty text, the
    // message falls back to a general one.
    if (saveSnapshotFile(fileName.c_str(), snapshot) != 1) {
        const char* why = saveFailureReason();
        showError("The state was not saved.", fileName, *why ? why : "could not be written");
        return false;
    }
    relabelSlots();
    return true;
}

// The last step of loading, Restart and Reset while the thread runs; startAgain does the same work
// after a run has ended. The text in `what` serves only the error message.
bool putInPlace(const MachineSnapshot& snapshot, const char* heading, const std::string& what) {
    const char* reason = "";
    if (!restoreMachineSnapshot(snapshot, reason)) {
        showError(heading, what, reason);
        return false;
    }
    // Comes after the restore has succeeded: a refused snapshot returns above, with the keys and
    // the history left as they were.
    forgetKeysAndHistory();
    InvalidateRect(mainWindow, nullptr, FALSE);
    return true;
}

// The file is read into the buffer first, so one that cannot be loaded is reported before the
// running machine is touched.
void loadStateFrom(const std::string& fileName) {
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!running()) return;
    if (!loadSnapshotFile(fileName.c_str(), snapshot, reason)) {
        showError("The state was not loaded.", fileName, reason);
        return;
    }
    putInPlace(snapshot, "The state was not loaded.", fileName);
}

// A cold start: the memory cleared (Reset) or kept (Restart).
void startCold(bool keepRam) {
    static MachineSnapshot now, cold;
    const char* reason = "";
    if (!running()) return;
    if (keepRam && !takeMachineSnapshot(now, reason)) {
        showError("The calculator was not restarted.", "The calculator", reason);
        return;
    }
    // Restart carries over only the RAM of the snapshot just taken; the rest comes from
    // coldSnapshot. Reset needs no snapshot of the running machine and passes nullptr.
    coldSnapshot(cold, keepRam ? now.state.ram : nullptr);
    putInPlace(cold,
               keepRam ? "The calculator was not restarted." : "The calculator was not reset.",
               "The calculator");
}

void confirmReset() {
    if (!running()) return;
    const std::string text =
        "Reset the calculator?\n\nA reset clears the calculator's memory, as removing its "
        "batteries does: its programs and variables are lost.\n\nYes saves the state to " +
        besideStateFile("Before-reset.bin") + " first, No resets without saving.";
    // The third button, Cancel, is the default, so pressing Enter at once resets nothing.
    switch (MessageBoxA(mainWindow, text.c_str(), windowCaption,
                        MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3)) {
    case IDYES:
        // A failed save stops the reset; saveStateTo has already shown why.
        if (saveStateTo(besideStateFile("Before-reset.bin"))) startCold(false);
        break;
    case IDNO: startCold(false); break;
    default: break;
    }
}

// The common dialogs; false when cancelled.
bool chooseStateFile(bool save, char (&name)[MAX_PATH]) {
    // The buffer is both the name first shown and the result, so it must hold a terminated string
    // before the dialog opens, even an empty one.
    std::snprintf(name, sizeof name, "%s", save ? "State.bin" : "");
    const std::string folder = besideStateFile("");
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    // The list of filters must end with two null characters: the one written here and the
    // literal's own.
    dialog.lpstrFilter = "State files (*.bin)\0*.bin\0All files\0*.*\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = save ? "Save state" : "Load state";
    dialog.lpstrDefExt = "bin";
    // OFN_NOCHANGEDIR keeps the current directory as it was while the user browses; file names
    // without a folder depend on it.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    return save ? GetSaveFileNameA(&dialog) != 0 : GetOpenFileNameA(&dialog) != 0;
}

void saveAs() {
    char name[MAX_PATH];
    // The run can end while the dialog is open, so saveStateTo checks running() again.
    if (running() && chooseStateFile(true, name)) saveStateTo(name);
}

void load() {
    char name[MAX_PATH];
    if (running() && chooseStateFile(false, name)) loadStateFrom(name);
}

bool isDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The offer's buttons end it with their identifiers; the focus starts on Close.
INT_PTR CALLBACK offerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    // FALSE tells Windows that the focus is already set; with TRUE it would move it to its own
    // choice of control.
    case WM_INITDIALOG: SetFocus(GetDlgItem(dialog, IDCANCEL)); return FALSE;
    case WM_COMMAND: EndDialog(dialog, LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

// The run has ended: a new thread on the machine put in place.
bool startAgain(const MachineSnapshot& snapshot) {
    finishLinkOnClose();  // a transfer the ended run left armed does not reach the new one
    if (!restartWithSnapshot(snapshot)) {
        MessageBoxA(mainWindow, "The calculator could not be started.", windowCaption,
                    MB_OK | MB_ICONERROR);
        return false;
    }
    forgetKeysAndHistory();
    InvalidateRect(mainWindow, nullptr, FALSE);
    return true;
}

}  // namespace

// Comes back to the offer after a cancelled file dialog or an unreadable file. Reset and a loaded
// file leave with startAgain's result.
bool offerIllegalOpcodeRecovery() {
    for (;;) {
        const INT_PTR choice = DialogBoxParamA(appInstance, resourceName(IDD_ILLEGAL_OPCODE_OFFER),
                                               mainWindow, offerProc, 0);
        if (choice == IDC_OFFER_RESET) {
            static MachineSnapshot cold;
            coldSnapshot(cold, nullptr);
            return startAgain(cold);
        }
        // Anything but the two buttons counts as Close, including a dialog that could not be
        // opened, so the loop cannot spin on that failure.
        if (choice != IDC_OFFER_LOAD) return false;
        char name[MAX_PATH];
        if (!chooseStateFile(false, name)) continue;
        static MachineSnapshot snapshot;
        const char* reason = "";
        if (loadSnapshotFile(name, snapshot, reason)) return startAgain(snapshot);
        showError("The state was not loaded.", name, reason);
    }
}

void addStateMenu(HWND window) {
    // FALSE asks for this window's own copy of the system menu, which may be changed.
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    enableRewindHistory(true);
    slotsMenu = CreatePopupMenu();
    for (unsigned slot = 1; slot <= slotCount; ++slot)
        AppendMenuA(slotsMenu, MF_STRING, commandSaveSlot + 0x10 * (slot - 1),
                    slotLabel(slot, false).c_str());
    AppendMenuA(slotsMenu, MF_SEPARATOR, 0, nullptr);
    for (unsigned slot = 1; slot <= slotCount; ++slot)
        AppendMenuA(slotsMenu, MF_STRING, commandLoadSlot + 0x10 * (slot - 1),
                    slotLabel(slot, true).c_str());
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, commandSaveAs, "Sa&ve state as...");
    AppendMenuA(menu, MF_STRING, commandLoad, "Load st&ate...");
    AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(slotsMenu), "&Quick slots");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 0, "Rewind: hold Ctrl+R");
    AppendMenuA(menu, MF_STRING, commandRestart, "Restart wit&h memory kept");
    AppendMenuA(menu, MF_STRING, commandReset, "Reset calc&ulator...");
}

// The slot files can change outside the program, so times and pictures are read afresh for each
// opening.
void onStateMenuOpening() { relabelSlots(); }

bool onStateCommand(UINT command) {
    // Windows uses the low four bits of a WM_SYSCOMMAND identifier itself. 0x0832 becomes 0x0830,
    // and (0x0830 - 0x0810) / 0x10 + 1 is slot 3.
    const UINT id = command & 0xFFF0;
    if (id >= commandSaveSlot && id < commandSaveSlot + 0x10 * slotCount) {
        saveStateTo(slotFile((id - commandSaveSlot) / 0x10 + 1));
        return true;
    }
    if (id >= commandLoadSlot && id < commandLoadSlot + 0x10 * slotCount) {
        loadStateFrom(slotFile((id - commandLoadSlot) / 0x10 + 1));
        return true;
    }
    switch (id) {
    case commandSaveAs: saveAs(); return true;
    case commandLoad: load(); return true;
    case commandRestart: startCold(true); return true;
    case commandReset: confirmReset(); return true;
    default: return false;
    }
}

// Returns true for a key taken here. Ctrl with a digit alone is not taken, and with both Shift and
// Alt down, Shift wins and the slot is saved.
bool onStateKeyDown(WPARAM virtualKey) {
    if (!isDown(VK_CONTROL)) return false;
    if (virtualKey >= '1' && virtualKey < '1' + slotCount &&
        (isDown(VK_SHIFT) || isDown(VK_MENU))) {
        altInterrupted();
        const unsigned slot = unsigned(virtualKey - '1') + 1;
        if (isDown(VK_SHIFT)) saveStateTo(slotFile(slot));
        else loadStateFrom(slotFile(slot));
        return true;
    }
    if (virtualKey != 'R') return false;
    // Only sets the flag; stateTick does the stepping. Ctrl+R is taken even when no machine runs.
    if (running()) rewinding = true;
    return true;
}

// Letting go of either key of the pair ends the rewind.
void onStateKeyUp(WPARAM virtualKey) {
    if (virtualKey == 'R' || virtualKey == VK_CONTROL) rewinding = false;
}

void stopRewinding() { rewinding = false; }

void stateTick() {
    // A tick either records or steps back. Recording during a rewind would add new steps to the
    // history being undone.
    if (!rewinding) {
        rewindTick();
        return;
    }
    const char* reason = "";
    // The last step held is never used up. The window is redrawn only when a step back succeeded.
    if (rewindStepsHeld() > 1 && rewindSteps(1, false, reason))
        InvalidateRect(mainWindow, nullptr, FALSE);
}
