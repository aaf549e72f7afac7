// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The system menu's Scale: the whole window at 1x, 2x or 3x on top of the scale of its DPI
// (window_scale.cpp), every picture pixel still a square block of whole pixels, remembered
// under HKCU\Software\Abacore as Scale. Only the scales whose window fits the work area of the
// window's monitor can be chosen, the others are greyed; a remembered scale that does not fit
// at the start gives way to the largest that does (and stays remembered).

#include "frontend/win32/win32_program.h"

#include <cstdio>

#include "frontend/skin/window_scale.h"

namespace {

// System-menu identifiers keep their low four bits clear: 0x0310 + 0x10 for each step.
constexpr UINT commandScaleFirst = 0x0310;
constexpr UINT commandScaleStep = 0x10;
constexpr int32_t maxUserScale = 3;
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr char scaleValue[] = "Scale";

HMENU scaleMenu = nullptr;

UINT scaleCommand(int32_t scale) {
    return commandScaleFirst + static_cast<UINT>(scale - 1) * commandScaleStep;
}

RECT screenWorkArea() {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return area;
}

// The work area of the window's monitor (the nearest one), else the primary screen's.
RECT workAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) : nullptr;
    if (monitor && GetMonitorInfoA(monitor, &info)) return info.rcWork;
    return screenWorkArea();
}

bool fits(int32_t scale, UINT dpi, const RECT& area) {
    const SIZE size = outerWindowSize(windowStyle, 0, false, dpi, scale);
    return size.cx <= area.right - area.left && size.cy <= area.bottom - area.top;
}

// The greyed entries and the check for the monitor the window is on now.
void updateScaleMenu(HWND window) {
    if (!scaleMenu || !window) return;
    const UINT dpi = windowDpi(window);
    const RECT area = workAreaOf(window);
    for (int32_t scale = 1; scale <= maxUserScale; ++scale) {
        const bool usable = scale == 1 || scale == userScale || fits(scale, dpi, area);
        EnableMenuItem(scaleMenu, scaleCommand(scale),
                       MF_BYCOMMAND | (usable ? MF_ENABLED : MF_GRAYED));
    }
    CheckMenuRadioItem(scaleMenu, scaleCommand(1), scaleCommand(maxUserScale),
                       scaleCommand(userScale), MF_BYCOMMAND);
}

// The window at the new scale with its top left corner where it was, moved back into the
// work area as far as it reaches out of it.
void chooseScale(int32_t scale) {
    const UINT dpi = windowDpi(mainWindow);
    const RECT area = workAreaOf(mainWindow);
    if (scale != 1 && !fits(scale, dpi, area)) return;
    userScale = scale;
    windowScale = scaleForDpi(dpi) * userScale;
    writeNumberSetting(scaleValue, static_cast<DWORD>(scale));
    const SIZE size = outerWindowSize(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE)),
                                      static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE)),
                                      GetMenu(mainWindow) != nullptr, dpi, userScale);
    RECT place;
    GetWindowRect(mainWindow, &place);
    LONG x = place.left, y = place.top;
    if (x + size.cx > area.right) x = area.right - size.cx;
    if (y + size.cy > area.bottom) y = area.bottom - size.cy;
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
    SetWindowPos(mainWindow, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(mainWindow, nullptr, TRUE);
    updateScaleMenu(mainWindow);
}

}  // namespace

int32_t userScale = 1;

void chooseStartScale(UINT dpi) {
    const DWORD remembered = readNumberSetting(scaleValue, 1);
    userScale =
        remembered >= 1 && remembered <= maxUserScale ? static_cast<int32_t>(remembered) : 1;
    const RECT area = screenWorkArea();
    while (userScale > 1 && !fits(userScale, dpi, area)) --userScale;
}

void addScaleMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    scaleMenu = CreatePopupMenu();
    if (!scaleMenu) return;
    for (int32_t scale = 1; scale <= maxUserScale; ++scale) {
        char text[16];
        std::snprintf(text, sizeof text, "&%dx", static_cast<int>(scale));
        AppendMenuA(scaleMenu, MF_STRING, scaleCommand(scale), text);
    }
    AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(scaleMenu), "&Window scale");
    updateScaleMenu(window);
}

void onScaleMenuOpening(HWND window) { updateScaleMenu(window); }

bool onScaleCommand(UINT command) {
    for (int32_t scale = 1; scale <= maxUserScale; ++scale) {
        if ((command & 0xFFF0) == scaleCommand(scale)) {
            chooseScale(scale);
            return true;
        }
    }
    return false;
}
