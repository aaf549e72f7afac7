// The program's entry and its one window: the single-copy test, the command line, the window
// class, a fixed-size window centred in the work area, the message loop and the window
// procedure that hands each message to its handler.

#include <cstdint>

#include "frontend/command_line.h"
#include "frontend/key_tracker.h"
#include "frontend/win32/win32_program.h"

HWND mainWindow = nullptr;
HINSTANCE appInstance = nullptr;

namespace {

constexpr char windowClassName[] = "AbacoreCalculator";
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int windowWidth = 237;
constexpr int windowHeight = 483;
// The window is centred as if it were 487 high (four rows higher than it is).
constexpr int centringHeight = 487;
// Another copy's window: bring it, or the pop-up it last had active (an open save prompt), to
// the front, restoring a minimised window.
bool activateRunningCopy() {
    HWND running = FindWindowA(windowClassName, nullptr);
    if (!running) return false;
    HWND popup = GetLastActivePopup(running);
    HWND target = IsWindow(popup) ? popup : running;
    SetForegroundWindow(target);
    if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
    if (target != running && IsIconic(running)) ShowWindow(running, SW_RESTORE);
    return true;
}

// Mouse messages carry the client point as two signed 16-bit numbers.
int32_t pointX(LPARAM lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
int32_t pointY(LPARAM lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

void onMouseMove(HWND window, int32_t x, int32_t y) { keyTracker.track(x, y, window); }
void onLButtonDown(HWND window, int32_t x, int32_t y) { keyTracker.press(x, y, window); }
void onLButtonUp(HWND window) { keyTracker.release(window); }

void onDestroy(HWND window) {
    KillTimer(window, timerId);
    PostQuitMessage(0);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return onCreate(window) ? 0 : -1;
    case WM_DESTROY:
        onDestroy(window);
        return 0;
    case WM_PAINT:
        onPaint(window);
        return 0;
    case WM_CLOSE:
        onClose(window);
        return 0;
    case WM_QUERYENDSESSION:
        return onQueryEndSession(window) ? 1 : 0;
    case WM_ERASEBKGND:
        return onEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE:
        onMouseMove(window, pointX(lParam), pointY(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        onLButtonDown(window, pointX(lParam), pointY(lParam));
        return 0;
    case WM_LBUTTONUP:
        onLButtonUp(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void registerWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, resourceName(iconId));
    windowClass.hIconSm = LoadIconA(instance, resourceName(iconId));
    windowClass.hCursor = LoadCursorA(nullptr, resourceName(32512));  // IDC_ARROW, the system arrow
    windowClass.hbrBackground = nullptr;  // the erase handler paints the whole client area
    windowClass.lpszClassName = windowClassName;
    RegisterClassExA(&windowClass);  // a failure shows up when the window is created
}

// Centred in the work area (the whole screen when it cannot be read), clamped at 0. The work
// area's own origin is not added.
POINT windowPosition() {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    LONG x = (area.right - area.left - windowWidth) / 2;
    LONG y = (area.bottom - area.top - centringHeight) / 2;
    return POINT{x < 0 ? 0 : x, y < 0 ? 0 : y};
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (activateRunningCopy()) return 0;
    parseCommandLine(commandLine);
    appInstance = instance;
    installWin32Host();
    installWin32FileCalls();
    registerWindowClass(instance);

    POINT position = windowPosition();
    HWND window = CreateWindowExA(0, windowClassName, windowCaption, windowStyle, position.x,
                                  position.y, windowWidth, windowHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return -1;
    mainWindow = window;
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
