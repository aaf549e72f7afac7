// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The system menu's Open ROM...: a ROM image chosen in the common open dialog, checked as a
// start would read it (frontend/rom_check.h) and remembered under HKCU\Software\Abacore as
// RomFile, which a start without /rom: takes. With no calculator running (the start's ROM image
// could not be used) the chosen image starts it at once, from the state file as a start would;
// a running calculator runs on, and the chosen image serves from the next start.

#include "frontend/win32/win32_program.h"

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "frontend/session/emulation_control.h"
#include "frontend/startup/command_line.h"
#include "frontend/startup/rom_check.h"
#include "hardware/machine_files.h"

namespace {

// System-menu identifiers keep their low four bits clear (capture_menu.cpp and link_menu.cpp
// have 0x0110-0x0180 and 0x0210-0x0280, scale_menu.cpp 0x0310-0x0330).
constexpr UINT commandOpenRom = 0x0190;

constexpr char romFileValue[] = "RomFile";

void showError(const std::string& text) {
    MessageBoxA(mainWindow, text.c_str(), windowCaption, MB_OK | MB_ICONERROR);
}

// The chosen file's name, or false when the user cancelled (or the dialog failed: said so).
bool chooseRomFile(char (&name)[MAX_PATH]) {
    name[0] = '\0';
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    dialog.lpstrFilter = "ROM images (*.bin, *.rom)\0*.bin;*.rom\0All files\0*.*\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = "Open ROM image";
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameA(&dialog)) return true;
    const DWORD error = CommDlgExtendedError();
    if (error != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "The open dialog could not be shown (error 0x%lx).",
                      error);
        showError(text);
    }
    return false;
}

void openRom() {
    char name[MAX_PATH];
    if (!chooseRomFile(name)) return;
    const RomCheck check = checkRomFile(name);
    if (check.problem != RomProblem::None) {
        showError(describeRomProblem(name, check) + " The ROM image is not changed.");
        return;
    }
    writeSetting(romFileValue, name);
    if (emulationThread) {
        MessageBoxA(mainWindow,
                    (std::string(name) +
                     " is remembered as the ROM image: the calculator starts with it from the "
                     "next start on (unless /rom: names another). This calculator runs on.")
                        .c_str(),
                    windowCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!setRomFileName(name)) {
        showError(std::string(name) + ": the name is too long.");
        return;
    }
    const char* message = nullptr;
    const int loaded = loadRom();
    const std::string stateNotice = unusableStateNotice(loaded);
    const bool started = startLoadedMachine(loaded, StartState::FromStateFile, message);
    InvalidateRect(mainWindow, nullptr, TRUE);  // the skin, its keys and the LCD again
    if (message) {
        MessageBoxA(mainWindow, message, windowCaption, MB_OK | MB_ICONERROR);
    } else if (!started) {
        romFailed = true;  // nothing runs: closing asks nothing
        showError("The calculator could not be started: no thread could be created for it.");
    } else if (!stateNotice.empty()) {
        MessageBoxA(mainWindow, stateNotice.c_str(), windowCaption, MB_OK | MB_ICONWARNING);
    }
}

}  // namespace

void useRememberedRom(const CommandLineResult& commandLine) {
    if (commandLine.romNameTaken || commandLine.romNameTooLong) return;
    const std::string remembered = readSetting(romFileValue);
    if (!remembered.empty()) setRomFileName(remembered);
}

void addRomMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, commandOpenRom, "&Open ROM...");
}

bool onRomCommand(UINT command) {
    if ((command & 0xFFF0) != commandOpenRom) return false;
    openRom();
    return true;
}
