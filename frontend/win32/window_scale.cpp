// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's DPI and size. The manifest makes the program per-monitor DPI aware, so that
// Windows neither stretches its window (blurring the pixel picture) nor lies about the DPI;
// the program draws at windowScale (painting.cpp) instead, the DPI's scale times the one
// chosen in the menu (scale_menu.cpp), and sizes its window for it. The
// functions that Windows 7 lacks are looked up at run time.

#include "frontend/skin/window_scale.h"
#include "frontend/skin/skin_layout.h"
#include "frontend/win32/win32_program.h"

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// A function of user32.dll, or null where this Windows has none of that name.
template <typename Function>
Function user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

UINT systemDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : standardDpi;
}

// Windows 10 1607 and later know each window's DPI; before, every window has the system's.
UINT windowDpi(HWND window) {
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi ? dpi : systemDpi();
}

// The caption, frame and (with menu) a one-row menu bar come from the system for the given DPI
// (Windows 10 1607 and later), else for the system's DPI, which is what windows of other DPIs
// get there.
SIZE outerWindowSize(DWORD style, DWORD exStyle, bool menu, UINT dpi, int32_t chosenScale) {
    static const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    const int32_t scale = scaleForDpi(dpi) * chosenScale;
    RECT bounds{0, 0, windowsSkin.width * scale, windowsSkin.height * scale};
    if (!adjustForDpi || !adjustForDpi(&bounds, style, menu, exStyle, dpi))
        AdjustWindowRectEx(&bounds, style, menu, exStyle);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// The window moved to a monitor of another DPI, or the monitor's DPI changed: the new scale,
// the size for it at the place Windows suggests (a message without a suggestion, as another
// process can send it, keeps the window's place), and the whole window drawn again.
void onDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    const UINT dpi = HIWORD(wParam);
    windowScale = scaleForDpi(dpi) * userScale;
    const SIZE size = outerWindowSize(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
                                      static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)),
                                      GetMenu(window) != nullptr, dpi, userScale);
    RECT place;
    if (lParam) place = *reinterpret_cast<const RECT*>(lParam);
    else GetWindowRect(window, &place);
    SetWindowPos(window, nullptr, place.left, place.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
}
