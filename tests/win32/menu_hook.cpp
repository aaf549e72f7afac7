// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A hook DLL for window_probe: Windows (and Wine) load it into the process whose thread the
// probe hooks, where it can do what another process cannot. Woken by the probe's registered
// messages on the window that receives them:
//   AbacoreProbeMenu  writes the window's system menu to %TEMP%\abacore-menu-<process id>.txt,
//                     one line per entry (see window_probe.cpp), then a line "end";
//   AbacoreProbeDrop  reads %TEMP%\abacore-drop-<process id>.txt (the drop point "X Y" on its
//                     first line, then one file name a line), posts the window WM_DROPFILES
//                     with a DROPFILES block of this process, as the system does for a drop,
//                     and removes the file.
// The probe reads the first file and waits for the second to go.
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

void writeEscaped(std::FILE* out, const char* text) {
    for (const char* c = text; *c; ++c)
        std::fputc(*c == '\t' || *c == '\n' || *c == '\r' ? ' ' : *c, out);
}

void writeMenu(std::FILE* out, HMENU menu, const char* prefix) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        std::fprintf(
            out,
            "%sitem\tid=0x%04x\tseparator=%d\tchecked=%d\tgrayed=%d\tsubmenu=%d\ttext=", prefix,
            info.wID, (info.fType & MFT_SEPARATOR) ? 1 : 0, (info.fState & MFS_CHECKED) ? 1 : 0,
            (info.fState & MFS_GRAYED) ? 1 : 0, info.hSubMenu ? 1 : 0);
        writeEscaped(out, text);
        std::fputc('\n', out);
        if (info.hSubMenu) writeMenu(out, info.hSubMenu, "sub");
    }
}

// The names as one DROPFILES block: the header, each name ended by a zero, a second zero.
void postDrop(HWND window, const char* listName) {
    std::FILE* in = std::fopen(listName, "r");
    if (!in) return;
    POINT point{0, 0};
    char line[MAX_PATH + 2];
    if (std::fgets(line, sizeof line, in)) std::sscanf(line, "%ld %ld", &point.x, &point.y);
    char names[16384];
    size_t used = 0;
    while (std::fgets(line, sizeof line, in)) {
        size_t length = std::strcspn(line, "\r\n");
        if (length == 0 || used + length + 2 > sizeof names) continue;
        std::memcpy(names + used, line, length);
        used += length;
        names[used++] = '\0';
    }
    std::fclose(in);
    names[used++] = '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + used);
    auto* drop = block ? static_cast<DROPFILES*>(GlobalLock(block)) : nullptr;
    if (drop) {
        drop->pFiles = sizeof(DROPFILES);
        drop->pt = point;
        drop->fNC = FALSE;
        drop->fWide = FALSE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names, used);
        GlobalUnlock(block);
        if (!PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0))
            GlobalFree(block);
    }
    DeleteFileA(listName);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    menuHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const UINT request = RegisterWindowMessageA("AbacoreProbeMenu");
    const UINT dropRequest = RegisterWindowMessageA("AbacoreProbeDrop");
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message && message->message == dropRequest) {
        char path[MAX_PATH], name[MAX_PATH];
        GetTempPathA(MAX_PATH, path);
        std::snprintf(name, sizeof name, "%sabacore-drop-%lu.txt", path, GetCurrentProcessId());
        postDrop(message->hwnd, name);
    }
    if (code == HC_ACTION && wParam == PM_REMOVE && message && message->message == request) {
        char path[MAX_PATH], name[MAX_PATH];
        GetTempPathA(MAX_PATH, path);
        std::snprintf(name, sizeof name, "%sabacore-menu-%lu.txt", path, GetCurrentProcessId());
        if (std::FILE* out = std::fopen(name, "w")) {
            HMENU menu = GetSystemMenu(message->hwnd, FALSE);
            if (menu) writeMenu(out, menu, "");
            std::fputs("end\n", out);
            std::fclose(out);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
