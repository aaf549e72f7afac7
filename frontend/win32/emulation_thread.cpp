// The Windows side of the emulation thread and its control protocol: the portable front end's
// platform services (a CreateThread thread, an auto-reset event for the halt's sleep and
// wake-up, the repaint and close requests to the window, the key edges), the machine start of
// window creation with its ROM messages, and the 50 ms timer.

#include "frontend/emulation_control.h"
#include "frontend/host_services.h"
#include "frontend/key_table.h"
#include "frontend/win32/win32_program.h"

namespace {

// Auto-reset: a wake-up given while the emulation thread runs stays set until its next sleep,
// which then returns at once (a suspended thread would lose it).
HANDLE wakeEvent = nullptr;

DWORD WINAPI threadEntry(LPVOID window) { return threadMain(window); }

HostThread startThread(HostWindow window) {
    return CreateThread(nullptr, 0, threadEntry, window, 0, nullptr);
}

bool waitForThread(HostThread thread, uint32_t milliseconds) {
    return WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
}

void terminateThread(HostThread thread) { TerminateThread(thread, 0); }
void releaseThread(HostThread thread) { CloseHandle(thread); }

void wakeEmulation() { SetEvent(wakeEvent); }
void sleepEmulation() { WaitForSingleObject(wakeEvent, INFINITE); }

// The whole client area, without erasing: the paint then redraws the LCD only.
void requestRepaint() { InvalidateRect(mainWindow, nullptr, FALSE); }
void requestClose(HostWindow window) { PostMessageA(toWindow(window), WM_CLOSE, 0, 0); }

void drawKeyEdge(HostWindow window, HostDc dc, const KeyRect& key, KeyEdge edge) {
    RECT bounds{key.bounds.left, key.bounds.top, key.bounds.right, key.bounds.bottom};
    UINT style = edge == KeyEdge::Etched ? EDGE_ETCHED : EDGE_RAISED;
    if (dc) {
        DrawEdge(static_cast<HDC>(dc), &bounds, style, BF_RECT);
        return;
    }
    HDC windowDc = GetDC(toWindow(window));
    if (!windowDc) return;
    DrawEdge(windowDc, &bounds, style, BF_RECT);
    ReleaseDC(toWindow(window), windowDc);
}

void sleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

VOID CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD) { onTimer(); }

}  // namespace

void installWin32Host() {
    wakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    installFrontEndHost(FrontEndHost{
        startThread,
        waitForThread,
        terminateThread,
        releaseThread,
        wakeEmulation,
        sleepEmulation,
        requestRepaint,
        requestClose,
        drawKeyEdge,
        sleepMilliseconds,
    });
}

bool onCreate(HWND window) {
    // The emulation thread asks for repaints from its first instruction on, before
    // CreateWindowExA has returned the handle to WinMain.
    mainWindow = window;
    const char* message = nullptr;
    bool started = wakeEvent != nullptr && startMachine(window, message);
    if (message) MessageBoxA(window, message, windowCaption, MB_OK | MB_ICONERROR);
    SetTimer(window, timerId, timerPeriodMilliseconds, timerProc);
    return started;
}
