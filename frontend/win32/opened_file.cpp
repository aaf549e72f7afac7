// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A file opened with the program: the shell starts it with the file's name alone on the
// command line (an association's "%1", Open with, a file dropped on the program's icon). The
// file is taken as a file dropped on the window is (a calculator file is sent to the
// calculator, anything else refused with the reason). Such a start runs in the program's own
// folder, as its Start menu entry does, so that it finds the same Ti85rom.bin and Ti85stat.bin
// wherever the opened file lies. A copy that finds another running hands the file to that copy
// (WM_COPYDATA) instead. Any other command line is read as before.

#include <deque>
#include <string>
#include <vector>

#include "frontend/startup/lone_file_argument.h"
#include "frontend/win32/win32_program.h"

namespace {

constexpr ULONG_PTR openedFileTag = 0x41424146;  // "ABAF": the data is a file's full name
constexpr UINT openedFileMessage = WM_APP + 3;   // a file handed over waits for the message loop
constexpr DWORD handOverMilliseconds = 5000;

std::deque<std::string> handedOver;

// The program's own folder, from its module's name; empty when it cannot be read.
std::string programFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(path, length);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

}  // namespace

bool takeOpenedFile(const char* commandLine, std::string& fullName) {
    std::string name;
    if (!loneFileArgument(commandLine, name)) return false;
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    fullName.assign(full, length);
    return true;
}

void runInProgramFolder() {
    const std::string folder = programFolder();
    if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
}

void handToRunningCopy(const std::string& fullName) {
    HWND running = FindWindowA(windowClassName, nullptr);
    if (!running) return;
    COPYDATASTRUCT data{};
    data.dwData = openedFileTag;
    data.cbData = static_cast<DWORD>(fullName.size() + 1);
    data.lpData = const_cast<char*>(fullName.c_str());
    DWORD_PTR result = 0;
    SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                        handOverMilliseconds, &result);
}

void sendOpenedFile(const std::string& fullName) { sendFilesAsDropped({fullName}); }

bool onCopyData(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != openedFileTag || !data->lpData || data->cbData < 2 ||
        data->cbData > MAX_PATH)
        return false;
    const char* text = static_cast<const char*>(data->lpData);
    if (text[data->cbData - 1] != '\0') return false;
    // The sender waits for this answer: the send and any box it shows come after it.
    handedOver.emplace_back(text);
    PostMessageA(mainWindow, openedFileMessage, 0, 0);
    return true;
}

bool onOpenedFileMessage(UINT message) {
    if (message != openedFileMessage) return false;
    while (!handedOver.empty()) {
        const std::string name = std::move(handedOver.front());
        handedOver.pop_front();
        sendOpenedFile(name);
    }
    return true;
}
