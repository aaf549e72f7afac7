// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A small Windows console tool for the end-to-end tests: it reports, from outside the program,
// what the window system knows about Abacore's windows, and can minimise the main window.
//   window_probe report     one line per top-level window (see below) and the system values
//   window_probe minimize   minimises the window of class "AbacoreCalculator"
//   window_probe texts EXE ID TITLE
//                           measures the texts of the open dialog captioned TITLE in the font
//                           that dialog ID of EXE names: one line per child with text
//   window_probe dpichanged DPI
//                           sends the main window WM_DPICHANGED for DPI (with no suggested
//                           rectangle, which another process cannot pass)
//   window_probe menu       the main window's system menu, one line per entry (menu_hook.dll)
//   window_probe clipboard FILE
//                           writes the clipboard's CF_DIB as a BMP file
//   window_probe repeat VK COUNT MS
//                           posts Windows' auto-repeat of the held virtual key VK to the main
//                           window: COUNT more WM_KEYDOWN messages, MS apart
//   window_probe drop X Y FILE...
//                           drops the files on the main window at client point X, Y: the
//                           WM_DROPFILES of a drop, posted inside the program (menu_hook.dll)
// Report lines are "key=value" fields separated by tabs, so the test scripts can split them.
// The probe is per-monitor DPI aware, as the program is, so that it sees physical pixels.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A function of user32.dll, or null where this Windows has none of that name.
template <typename Function>
Function user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto setContext = user32Function<SetContext>("SetProcessDpiAwarenessContext");
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else _PER_MONITOR_AWARE.
    if (setContext &&
        (setContext(reinterpret_cast<HANDLE>(-4)) || setContext(reinterpret_cast<HANDLE>(-3))))
        return;
    SetProcessDPIAware();
}

UINT dpiOfWindow(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = user32Function<GetDpi>("GetDpiForWindow");
    UINT dpi = getDpi ? getDpi(window) : 0;
    if (dpi) return dpi;
    HDC screen = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
}

void printEscaped(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (*c == '\t' || *c == '\n' || *c == '\r') std::putchar(' ');
        else std::putchar(*c);
    }
}

// The text the window system keeps for a window, read without sending it a message (which
// would wait for a window that is still being created); cut to the capacity.
void windowText(HWND window, char* text, int capacity) {
    constexpr int wideCapacity = 4096;
    wchar_t wide[wideCapacity] = L"";
    InternalGetWindowText(window, wide, wideCapacity);
    wide[capacity - 1 < wideCapacity - 1 ? capacity - 1 : wideCapacity - 1] = L'\0';
    if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, text, capacity, nullptr, nullptr)) text[0] = '\0';
}

BOOL CALLBACK collectChildText(HWND child, LPARAM) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    char text[4096] = "";
    windowText(child, text, sizeof text);
    // An edit control keeps its text itself: asked for it, with a time limit, as the window
    // has long been created by then.
    if (std::strcmp(className, "Edit") == 0) {
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                 SMTO_ABORTIFHUNG, 2000, &copied))
            text[0] = '\0';
    }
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
    std::printf("\towner=%p\ticonic=%d\tvisible=%d\tdpi=%u",
                static_cast<void*>(GetWindow(window, GW_OWNER)), IsIconic(window) ? 1 : 0,
                visible ? 1 : 0, dpiOfWindow(window));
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

// The font of a DIALOGEX template with DS_SETFONT, as the dialog manager makes it for a
// window of the given DPI. Returns null for another template.
HFONT dialogFont(const char* exe, WORD id, UINT dpi) {
    HMODULE module = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return nullptr;
    HFONT font = nullptr;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    const WORD* words =
        found ? static_cast<const WORD*>(LockResource(LoadResource(module, found))) : nullptr;
    if (words && words[0] == 1 && words[1] == 0xFFFF) {
        DWORD style = 0;
        std::memcpy(&style, words + 6, sizeof style);
        const WORD* p =
            words + 13;  // after version, signature, help id, styles, count, x, y, cx, cy
        for (int field = 0; field < 2; ++field) {  // menu, class: none, an ordinal or a string
            if (*p == 0xFFFF) p += 2;
            else
                while (*p++) {
                }
        }
        while (*p++) {
        }  // the title
        if (style & DS_SETFONT) {
            const WORD points = p[0], weight = p[1];
            const BYTE italic = static_cast<BYTE>(p[2] & 0xFF),
                       charset = static_cast<BYTE>(p[2] >> 8);
            font = CreateFontW(-MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, weight, italic,
                               FALSE, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, FF_DONTCARE, reinterpret_cast<LPCWSTR>(p + 3));
        }
    }
    FreeLibrary(module);
    return font;
}

struct TextMeasure {
    HDC dc;
};

BOOL CALLBACK measureChild(HWND child, LPARAM parameter) {
    const TextMeasure& measure = *reinterpret_cast<const TextMeasure*>(parameter);
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    char text[512] = "";
    windowText(child, text, sizeof text);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const bool icon = std::strcmp(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON;
    if (text[0] == '\0' || icon) return TRUE;
    SIZE extent{};
    GetTextExtentPoint32A(measure.dc, text, static_cast<int>(std::strlen(text)), &extent);
    RECT client{};
    GetClientRect(child, &client);
    std::printf("child=%s\tstyle=0x%08lx\tclient=%ld,%ld\textent=%ld,%ld\ttext=", className,
                static_cast<unsigned long>(style), client.right, client.bottom, extent.cx,
                extent.cy);
    printEscaped(text);
    std::putchar('\n');
    return TRUE;
}

int measureTexts(const char* exe, WORD id, const char* title) {
    HWND dialog = FindWindowA("#32770", title);
    if (!dialog) {
        std::fprintf(stderr, "window_probe: no dialog captioned %s\n", title);
        return 1;
    }
    const UINT dpi = dpiOfWindow(dialog);
    HFONT font = dialogFont(exe, id, dpi);
    if (!font) {
        std::fprintf(stderr, "window_probe: no font in dialog %u of %s\n", id, exe);
        return 1;
    }
    TextMeasure measure{CreateCompatibleDC(nullptr)};
    HGDIOBJ old = SelectObject(measure.dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(measure.dc, sizeof face, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(measure.dc, &metrics);
    std::printf("dialog=%p\tdpi=%u\tface=%s\theight=%ld\n", static_cast<void*>(dialog), dpi, face,
                metrics.tmHeight);
    EnumChildWindows(dialog, measureChild, reinterpret_cast<LPARAM>(&measure));
    SelectObject(measure.dc, old);
    DeleteDC(measure.dc);
    DeleteObject(font);
    return 0;
}

// menu_hook.dll (beside the probe) hooks the main window's thread: a message hook, woken by a
// registered message. Wine, like Windows, keeps a menu's entries and a global memory block in
// the process that made them. 1 when there is no window, 2 when the hook cannot be set.
struct Hooked {
    HWND window = nullptr;
    DWORD processId = 0;
    HHOOK hook = nullptr;
};

int hookMainWindow(Hooked& hooked) {
    hooked.window = FindWindowA("AbacoreCalculator", nullptr);
    if (!hooked.window) return 1;
    const DWORD thread = GetWindowThreadProcessId(hooked.window, &hooked.processId);
    char dllName[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, dllName, MAX_PATH);
    char* slash = std::strrchr(dllName, '\\');
    if (length == 0 || !slash) return 2;
    std::strcpy(slash + 1, "menu_hook.dll");
    HMODULE dll = LoadLibraryA(dllName);
    FARPROC proc = dll ? GetProcAddress(dll, "menuHookProc") : nullptr;
    if (!proc) return 2;
    hooked.hook = SetWindowsHookExA(
        WH_GETMESSAGE, reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(proc)), dll, thread);
    return hooked.hook ? 0 : 2;
}

// The hook's file in the program's %TEMP%: "abacore-<what>-<process id>.txt".
void hookFileName(const char* what, DWORD processId, char (&name)[MAX_PATH]) {
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    std::snprintf(name, sizeof name, "%sabacore-%s-%lu.txt", path, what, processId);
}

// The main window's system menu, read inside the program: prints the hook's lines; 3 when the
// hook gave nothing within ten seconds.
int reportMenu() {
    Hooked hooked;
    if (const int error = hookMainWindow(hooked)) return error;
    char name[MAX_PATH];
    hookFileName("menu", hooked.processId, name);
    DeleteFileA(name);
    PostMessageA(hooked.window, RegisterWindowMessageA("AbacoreProbeMenu"), 0, 0);
    int result = 3;
    for (int step = 0; step < 100 && result == 3; ++step) {
        Sleep(100);
        std::FILE* in = std::fopen(name, "r");
        if (!in) continue;
        char text[64 * 1024];
        const size_t n = std::fread(text, 1, sizeof text - 1, in);
        std::fclose(in);
        text[n] = '\0';
        if (std::strstr(text, "end\n")) {
            std::fputs(text, stdout);
            result = 0;
        }
    }
    UnhookWindowsHookEx(hooked.hook);
    DeleteFileA(name);
    return result;
}

// Files dropped on the main window at client point (x, y): the hook posts WM_DROPFILES there
// with the names as given (Windows names). 3 when the hook did not take them within ten
// seconds.
int dropFiles(long x, long y, char** names, int count) {
    Hooked hooked;
    if (const int error = hookMainWindow(hooked)) return error;
    char name[MAX_PATH];
    hookFileName("drop", hooked.processId, name);
    std::FILE* out = std::fopen(name, "w");
    if (!out) {
        UnhookWindowsHookEx(hooked.hook);
        return 2;
    }
    std::fprintf(out, "%ld %ld\n", x, y);
    for (int i = 0; i < count; ++i) std::fprintf(out, "%s\n", names[i]);
    std::fclose(out);
    PostMessageA(hooked.window, RegisterWindowMessageA("AbacoreProbeDrop"), 0, 0);
    int result = 3;
    for (int step = 0; step < 100 && result == 3; ++step) {
        Sleep(100);
        if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) result = 0;
    }
    UnhookWindowsHookEx(hooked.hook);
    DeleteFileA(name);
    return result;
}

// Windows' own auto-repeat of a key held down: `count` more WM_KEYDOWN messages for the
// virtual key, `interval` ms apart, with bit 30 of lParam set (the key was down already), posted
// to the main window as the system posts them.
int postRepeats(UINT virtualKey, int count, DWORD interval) {
    HWND window = FindWindowA("AbacoreCalculator", nullptr);
    if (!window) return 1;
    const UINT scanCode = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    const LPARAM lParam = static_cast<LPARAM>(1u | (scanCode << 16) | (1u << 30));
    for (int i = 0; i < count; ++i) {
        if (!PostMessageA(window, WM_KEYDOWN, virtualKey, lParam)) return 2;
        Sleep(interval);
    }
    return 0;
}

// The clipboard's CF_DIB as a BMP file (a file header before the DIB as it is), for
// ImageMagick; prints the DIB's header fields. 1 when the clipboard holds no DIB.
int saveClipboard(const char* fileName) {
    if (!OpenClipboard(nullptr)) return 2;
    int result = 1;
    HANDLE data = GetClipboardData(CF_DIB);
    const void* dib = data ? GlobalLock(data) : nullptr;
    if (dib) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
        const SIZE_T size = GlobalSize(data);
        DWORD colours = header->biBitCount <= 8
                            ? (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount)
                            : 0;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfSize = static_cast<DWORD>(sizeof file + size);
        file.bfOffBits =
            static_cast<DWORD>(sizeof file + header->biSize + colours * sizeof(RGBQUAD));
        std::printf("width=%ld\theight=%ld\tbits=%u\tcompression=%lu\tsize=%lu\n", header->biWidth,
                    header->biHeight, header->biBitCount, header->biCompression,
                    static_cast<unsigned long>(size));
        if (std::FILE* out = std::fopen(fileName, "wb")) {
            std::fwrite(&file, sizeof file, 1, out);
            std::fwrite(dib, 1, size, out);
            result = std::fclose(out) == 0 ? 0 : 2;
        } else {
            result = 2;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    becomeDpiAware();
    if (argc == 3 && std::strcmp(argv[1], "clipboard") == 0) return saveClipboard(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "repeat") == 0)
        return postRepeats(static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                           static_cast<DWORD>(std::atoi(argv[4])));
    if (argc == 2 && std::strcmp(argv[1], "menu") == 0) return reportMenu();
    if (argc >= 5 && std::strcmp(argv[1], "drop") == 0)
        return dropFiles(std::strtol(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10),
                         argv + 4, argc - 4);
    if (argc == 5 && std::strcmp(argv[1], "texts") == 0)
        return measureTexts(argv[2], static_cast<WORD>(std::atoi(argv[3])), argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "dpichanged") == 0) {
        HWND window = FindWindowA("AbacoreCalculator", nullptr);
        if (!window) return 1;
        const WORD dpi = static_cast<WORD>(std::atoi(argv[2]));
        SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
        return 0;
    }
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
    std::fprintf(
        stderr,
        "usage: window_probe report|minimize|texts EXE ID TITLE|dpichanged DPI|menu|clipboard FILE|"
        "repeat VK COUNT MS|drop X Y FILE...\n");
    return 2;
}
