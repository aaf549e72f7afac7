// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's entry and its one window: --version, the single-copy test, the command line
// and its notice, the window class, a window of the skin's size at the scale of its DPI centred
// in the work area, the message loop and the window procedure that hands each message to its
// handler (the mouse's here, the keyboard's in keyboard.cpp, the system menu's Open ROM... in
// rom_menu.cpp, its Scale in scale_menu.cpp, its capture entries in capture_menu.cpp, its link
// cable entries and dropped files in link_menu.cpp).

#include <cstdint>
#include <string>

#include "frontend/input/key_table.h"
#include "frontend/input/key_tracker.h"
#include "frontend/skin/skin_layout.h"
#include "frontend/skin/window_scale.h"
#include "frontend/startup/command_line.h"
#include "frontend/win32/win32_program.h"

HWND mainWindow = nullptr;
HINSTANCE appInstance = nullptr;

namespace {

constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The window is centred as if it were four rows higher than it is.
constexpr int centringExtraHeight = 4;
// The copy that runs owns this mutex, one per log-on session, from the start of WinMain until
// it ends.
constexpr char copyMutexName[] = "Local\\AbacoreCalculator";
constexpr int copyWaitSteps = 100;  // 50 ms each: 5 s for the running copy's window to appear
constexpr DWORD copyWaitStepMilliseconds = 50;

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

// True when another copy runs: it has been brought to the front (or its window did not appear
// in time), and this one ends. The mutex decides before either copy has a window, so two
// copies started together cannot both run. The running copy's window may not exist yet: the
// second waits for it, and runs itself when the first ends meanwhile (its mutex, abandoned,
// passes to the waiter). Without a mutex at all the window alone decides, as it did before.
bool anotherCopyRuns() {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, copyMutexName);
    DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) return false;  // kept until the program ends
    if (!mutex && error != ERROR_ACCESS_DENIED) return activateRunningCopy();
    for (int step = 0; step < copyWaitSteps; ++step) {
        if (activateRunningCopy()) return true;
        if (!mutex) {
            Sleep(copyWaitStepMilliseconds);
            continue;
        }
        DWORD wait = WaitForSingleObject(mutex, copyWaitStepMilliseconds);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return false;
    }
    return true;
}

// Mouse messages carry the client point as two signed 16-bit numbers; the key tracker takes
// it in the skin picture's coordinates.
int32_t pointX(LPARAM lParam) {
    return pictureCoordinate(static_cast<int16_t>(lParam & 0xFFFF), windowScale);
}
int32_t pointY(LPARAM lParam) {
    return pictureCoordinate(static_cast<int16_t>((lParam >> 16) & 0xFFFF), windowScale);
}

// A press on a key captures the mouse, so that the moves and the release reach the window
// wherever they happen (with points outside the client area, negative ones too). The key is
// released when the capture ends, however it ends: the button's release, another window
// taking the capture, the focus lost or a mode cancelled (a dialog or a menu opening). Moves
// without the capture belong to no press: they leave a key the keyboard holds alone.
void onMouseMove(HWND window, int32_t x, int32_t y) {
    if (GetCapture() == window) keyTracker.track(x, y);
}

void onLButtonDown(HWND window, int32_t x, int32_t y) {
    cancelAltAlone();
    keyTracker.press(x, y);
    if (findKeyRect(x, y) < keyCount) SetCapture(window);
}

void endCapture(HWND window) {
    if (GetCapture() == window) ReleaseCapture();  // WM_CAPTURECHANGED releases the key
}

// A press that hit no key took no capture and holds nothing; nor does a press whose key the
// keyboard has taken over since (the capture ended then). Their releases leave a key the
// keyboard holds alone.
void onLButtonUp(HWND window) {
    if (GetCapture() == window) ReleaseCapture();  // WM_CAPTURECHANGED releases the key
}

void onCaptureChanged(HWND window, HWND newCapture) {
    if (newCapture != window) keyTracker.release();
}

// The focus lost, a dialog or a menu opening: neither the mouse nor the keyboard holds a key
// any more (their releases would go elsewhere).
void releaseAllKeys(HWND window) {
    endCapture(window);
    releaseKeyboardKeys();
    stopRewinding();
}

// Shown once the window is open, owned by it, so that a second start brings it to the front.
void showNameTooLongNotice(HWND window, const CommandLineResult& commandLine) {
    char text[nameTooLongNoticeCapacity];
    if (formatNameTooLongNotice(commandLine, text))
        MessageBoxA(window, text, windowCaption, MB_OK | MB_ICONWARNING);
}

// A state file that is none (the ROM image given by mistake, say) was not loaded: the user
// learns it at the start, not only from a refused save at the close.
void showStateFileNotice(HWND window) {
    if (!stateFileNotice.empty())
        MessageBoxA(window, stateFileNotice.c_str(), windowCaption, MB_OK | MB_ICONWARNING);
}

void onDestroy(HWND window) {
    KillTimer(window, timerId);
    PostQuitMessage(0);
}

// A WM_SYSCOMMAND or WM_COMMAND identifier of one of our menu entries: true when it was one.
bool onMenuCommand(UINT command) {
    return onRomCommand(command) || onScaleCommand(command) || onCaptureCommand(command) ||
           onLinkCommand(command) || onTimingCommand(command) || onStateCommand(command);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        addRomMenu(window);
        addScaleMenu(window);
        addTimingMenu(window);
        addLinkMenu(window);
        addStateMenu(window);
        addCaptureMenu(window);
        return onCreate(window) ? 0 : -1;
    case WM_DESTROY: onDestroy(window); return 0;
    case WM_PAINT: onPaint(window); return 0;
    case WM_CLOSE: onClose(window); return 0;
    case WM_QUERYENDSESSION: return onQueryEndSession(window) ? 1 : 0;
    case WM_ERASEBKGND: return onEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE: onMouseMove(window, pointX(lParam), pointY(lParam)); return 0;
    case WM_LBUTTONDOWN: onLButtonDown(window, pointX(lParam), pointY(lParam)); return 0;
    case WM_LBUTTONUP: onLButtonUp(window); return 0;
    case WM_CAPTURECHANGED: onCaptureChanged(window, reinterpret_cast<HWND>(lParam)); return 0;
    case WM_DPICHANGED: onDpiChanged(window, wParam, lParam); return 0;
    case WM_KILLFOCUS:
    case WM_CANCELMODE: releaseAllKeys(window); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) releaseAllKeys(window);
        return DefWindowProcA(window, message, wParam, lParam);  // it gives the focus back
    case WM_ENTERMENULOOP: releaseAllKeys(window); return 0;
    case WM_INITMENU:
        onScaleMenuOpening(window);
        onStateMenuOpening();
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN:
        if (onStateKeyDown(wParam)) return 0;
        if (onKeyDown(window, wParam, lParam)) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYUP:
        onStateKeyUp(wParam);
        if (onKeyUp(wParam)) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        if (onStateKeyDown(wParam)) return 0;
        if (onSysKeyDown(window, wParam, lParam)) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSKEYUP:
        onStateKeyUp(wParam);
        if (onSysKeyUp(wParam)) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_DROPFILES: onDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_COPYDATA: return onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? 1 : 0;
    case WM_SYSCOMMAND:
        if (onMenuCommand(static_cast<UINT>(wParam))) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMMAND:
        if (onMenuCommand(LOWORD(wParam))) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        if (onCaptureMessage(message) || onLinkMessage(message) || onOpenedFileMessage(message))
            return 0;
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

// A window of the given outer size centred in the work area (the whole screen when it cannot
// be read), clamped at 0. The work area's own origin is not added.
POINT windowPosition(SIZE size) {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    LONG x = (area.right - area.left - size.cx) / 2;
    LONG y = (area.bottom - area.top - (size.cy + centringExtraHeight)) / 2;
    return POINT{x < 0 ? 0 : x, y < 0 ? 0 : y};
}

void placeWindow(HWND window, SIZE size) {
    const POINT position = windowPosition(size);
    SetWindowPos(window, nullptr, position.x, position.y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Before the window is shown, its client area is made exactly the skin at the window's scale.
// It was sized for the screen's DPI; where it opened on a monitor of another (Windows 10 and
// later), it is scaled and sized again; and whatever else takes rows from the client area (a
// menu bar, which the size leaves out) is added to the outer size. Centred again after either.
void fitClientArea(HWND window, UINT assumedDpi) {
    const UINT dpi = windowDpi(window);
    if (dpi != assumedDpi) {
        windowScale = scaleForDpi(dpi) * userScale;
        placeWindow(window, outerWindowSize(windowStyle, 0, false, dpi, userScale));
    }
    RECT client, outer;
    if (!GetClientRect(window, &client) || !GetWindowRect(window, &outer)) return;
    const LONG missingWidth = windowsSkin.width * windowScale - client.right;
    const LONG missingHeight = windowsSkin.height * windowScale - client.bottom;
    if (missingWidth != 0 || missingHeight != 0)
        placeWindow(window, SIZE{outer.right - outer.left + missingWidth,
                                 outer.bottom - outer.top + missingHeight});
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (reportVersionIfAsked(commandLine)) return 0;
    std::string openedFile;
    const bool fileOpened = takeOpenedFile(commandLine, openedFile);
    if (anotherCopyRuns()) {
        if (fileOpened) handToRunningCopy(openedFile);
        return 0;
    }
    if (fileOpened) runInProgramFolder();
    CommandLineResult commandLineResult = parseCommandLine(commandLine);
    useRememberedRom(commandLineResult);
    appInstance = instance;
    installWin32Host();
    installWin32FileCalls();
    registerWindowClass(instance);

    const UINT dpi = systemDpi();
    chooseStartScale(dpi);
    windowScale = scaleForDpi(dpi) * userScale;
    const SIZE size = outerWindowSize(windowStyle, 0, false, dpi, userScale);
    const POINT position = windowPosition(size);
    HWND window =
        CreateWindowExA(0, windowClassName, windowCaption, windowStyle, position.x, position.y,
                        size.cx, size.cy, nullptr, nullptr, instance, nullptr);
    if (!window) return -1;
    mainWindow = window;
    fitClientArea(window, dpi);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    showNameTooLongNotice(window, commandLineResult);
    showStateFileNotice(window);
    if (fileOpened) sendOpenedFile(openedFile);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (isKeyboardHelpMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
