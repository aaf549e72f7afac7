// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// abacore.exe --version: the version line goes to the program's standard output when it has
// one (a redirection, or the terminal that Wine passes on), else to the console of the program
// that started it (a command prompt, which does not wait for a windowed program, so the line
// may follow the next prompt), else into a message box (a start from a shortcut).

#include <cstring>

#include "frontend/startup/program_version.h"
#include "frontend/win32/win32_program.h"

namespace {

constexpr char versionText[] = "Abacore " ABACORE_VERSION_TEXT "\r\n";

bool writeVersion(HANDLE out) {
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
    const DWORD length = static_cast<DWORD>(std::strlen(versionText));
    DWORD written = 0;
    return WriteFile(out, versionText, length, &written, nullptr) && written == length;
}

bool writeVersionToParentConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    const bool written = writeVersion(console);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    return written;
}

}  // namespace

bool reportVersionIfAsked(const char* commandLine) {
    if (!commandLineAsksForVersion(commandLine)) return false;
    if (writeVersion(GetStdHandle(STD_OUTPUT_HANDLE)) || writeVersionToParentConsole()) return true;
    MessageBoxA(nullptr, programVersionLine, windowCaption, MB_OK | MB_ICONINFORMATION);
    return true;
}
