// A small Windows console tool for the end-to-end tests: it reports, from outside the program,
// what the window system knows about Abacore's windows, and can minimise the main window.
//   window_probe report     one line per top-level window (see below) and the system values
//   window_probe minimize   minimises the window of class "AbacoreCalculator"
// Report lines are "key=value" fields separated by tabs, so the test scripts can split them.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

void printEscaped(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (*c == '\t' || *c == '\n' || *c == '\r') std::putchar(' ');
        else std::putchar(*c);
    }
}

// The text the window system keeps for a window, read without sending it a message (which
// would wait for a window that is still being created).
void windowText(HWND window, char* text, int capacity) {
    wchar_t wide[512] = L"";
    InternalGetWindowText(window, wide, 512);
    if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, text, capacity, nullptr, nullptr)) text[0] = '\0';
}

BOOL CALLBACK collectChildText(HWND child, LPARAM) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    char text[512] = "";
    windowText(child, text, sizeof text);
    // An icon control's text is a resource ordinal ("\xff\xff" and the number): skip it.
    if (text[0] == '\0' || static_cast<unsigned char>(text[0]) == 0xFF) return TRUE;
    std::printf("\tchild=%s:", className);
    printEscaped(text);
    return TRUE;
}

BOOL CALLBACK reportWindow(HWND window, LPARAM) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    // Visible windows, and the main window also while it is still being created.
    bool visible = IsWindowVisible(window);
    if (!visible && std::strcmp(className, "AbacoreCalculator") != 0) return TRUE;
    char title[256] = "";
    windowText(window, title, sizeof title);
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    std::printf("window=%p\tclass=%s\ttitle=", static_cast<void*>(window), className);
    printEscaped(title);
    std::printf("\tpid=%lu\tstyle=0x%08lx\texstyle=0x%08lx\touter=%ld,%ld,%ld,%ld\tclient=%ld,%ld",
                processId, static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), outer.left,
                outer.top, outer.right - outer.left, outer.bottom - outer.top, client.right,
                client.bottom);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("\torigin=%ld,%ld", origin.x, origin.y);
    std::printf("\towner=%p\ticonic=%d\tvisible=%d", static_cast<void*>(GetWindow(window, GW_OWNER)),
                IsIconic(window) ? 1 : 0, visible ? 1 : 0);
    EnumChildWindows(window, collectChildText, 0);
    std::putchar('\n');
    return TRUE;
}

void printColor(const char* name, int index) {
    COLORREF c = GetSysColor(index);
    std::printf("\t%s=%d,%d,%d", name, GetRValue(c), GetGValue(c), GetBValue(c));
}

void report() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("system\tworkarea=%ld,%ld,%ld,%ld\tscreen=%d,%d", work.left, work.top,
                work.right - work.left, work.bottom - work.top, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    printColor("face", COLOR_3DFACE);
    printColor("light", COLOR_3DLIGHT);
    printColor("highlight", COLOR_3DHILIGHT);
    printColor("shadow", COLOR_3DSHADOW);
    printColor("darkshadow", COLOR_3DDKSHADOW);
    std::printf("\tforeground=%p\tmain=%p\n", static_cast<void*>(GetForegroundWindow()),
                static_cast<void*>(FindWindowA("AbacoreCalculator", nullptr)));
    EnumWindows(reportWindow, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "report") == 0) {
        report();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "minimize") == 0) {
        HWND window = FindWindowA("AbacoreCalculator", nullptr);
        if (!window) return 1;
        ShowWindow(window, SW_MINIMIZE);
        return IsIconic(window) ? 0 : 2;
    }
    std::fprintf(stderr, "usage: window_probe report|minimize\n");
    return 2;
}
