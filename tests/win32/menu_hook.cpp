// A hook DLL for window_probe: Windows (and Wine) load it into the process whose thread the
// probe hooks, where it can read what another process cannot: the system menu of the window
// that receives the probe's registered message. It writes the menu to
// %TEMP%\abacore-menu-<process id>.txt, one line per entry (see window_probe.cpp), then a line
// "end"; the probe reads that file.
#include <windows.h>

#include <cstdio>

namespace {

void writeEscaped(std::FILE* out, const char* text) {
    for (const char* c = text; *c; ++c) std::fputc(*c == '\t' || *c == '\n' || *c == '\r' ? ' ' : *c, out);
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
        std::fprintf(out, "%sitem\tid=0x%04x\tseparator=%d\tchecked=%d\tgrayed=%d\tsubmenu=%d\ttext=", prefix,
                     info.wID, (info.fType & MFT_SEPARATOR) ? 1 : 0, (info.fState & MFS_CHECKED) ? 1 : 0,
                     (info.fState & MFS_GRAYED) ? 1 : 0, info.hSubMenu ? 1 : 0);
        writeEscaped(out, text);
        std::fputc('\n', out);
        if (info.hSubMenu) writeMenu(out, info.hSubMenu, "sub");
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK menuHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const UINT request = RegisterWindowMessageA("AbacoreProbeMenu");
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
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
