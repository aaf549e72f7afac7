// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows side of the emulation thread and its control protocol: the portable front end's
// platform services (a CreateThread thread, an auto-reset event for the halt's sleep and
// wake-up, the repaint and close requests to the window, the key edges), the machine start of
// window creation with its ROM messages and the state file's notice, and the 50 ms timer
// (which also feeds a recording).

#include "frontend/host/host_services.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/timing_session.h"
#include "frontend/startup/rom_check.h"
#include "frontend/win32/win32_program.h"
#include "hardware/machine_files.h"

namespace {

// Auto-reset: a wake-up given while the emulation thread runs stays set until its next sleep,
// which then returns at once (a suspended thread would lose it).
HANDLE wakeEvent = nullptr;

DWORD WINAPI threadEntry(LPVOID) { return threadMain(); }

HostThread startThread() { return CreateThread(nullptr, 0, threadEntry, nullptr, 0, nullptr); }

bool waitForThread(HostThread thread, uint32_t milliseconds) {
    return WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
}

void terminateThread(HostThread thread) { TerminateThread(thread, 0); }
void releaseThread(HostThread thread) { CloseHandle(thread); }

void wakeEmulation() { SetEvent(wakeEvent); }
void sleepEmulation() { WaitForSingleObject(wakeEvent, INFINITE); }

// The whole client area, without erasing: the paint then redraws the LCD only.
void requestRepaint() { InvalidateRect(mainWindow, nullptr, FALSE); }
void requestClose() { PostMessageA(mainWindow, WM_CLOSE, 0, 0); }

// On the window's own device context, at once.
void showKey(uint8_t index, KeyLook look) {
    HDC dc = GetDC(mainWindow);
    if (!dc) return;
    drawKeyEdge(dc, index, look);
    ReleaseDC(mainWindow, dc);
}

void pauseOnSequence(uint32_t milliseconds) { Sleep(milliseconds); }

VOID CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD) {
    stateTick();
    onTimer();
    recordCaptureTick();
    linkTick();
    timingTick();
}

// The hardware mode's clock and timed sleep: the performance counter, and the wake-up event
// waited for with a time-out (in whole milliseconds, rounded up).
uint64_t monotonicNow() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const auto ticks = static_cast<uint64_t>(count.QuadPart);
    const auto perSecond = static_cast<uint64_t>(frequency.QuadPart);
    return ticks / perSecond * 1000000000 + ticks % perSecond * 1000000000 / perSecond;
}

void sleepUntil(uint64_t nanoseconds) {
    const uint64_t now = monotonicNow();
    if (nanoseconds <= now) return;
    const uint64_t milliseconds = (nanoseconds - now + 999999) / 1000000;
    WaitForSingleObject(wakeEvent, static_cast<DWORD>(milliseconds < 1000 ? milliseconds : 1000));
}

}  // namespace

void installWin32Host() {
    wakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    installWin32Closing();
    installTimingHost(TimingHost{monotonicNow, sleepUntil});
    loadTimingChoices();
    installFrontEndHost(FrontEndHost{
        startThread,
        waitForThread,
        terminateThread,
        releaseThread,
        wakeEmulation,
        sleepEmulation,
        requestRepaint,
        requestClose,
        showKey,
        pauseOnSequence,
    });
}

std::string stateFileNotice;

std::string unusableStateNotice(int romResult) {
    const std::string problem =
        romResult >= 1 ? describeUnusableStateFile(stateFileName()) : std::string();
    if (problem.empty()) return problem;
    return problem + "\n\nThe calculator starts afresh, and a save leaves that file as it is.";
}

bool onCreate(HWND window) {
    // The emulation thread asks for repaints from its first instruction on, before
    // CreateWindowExA has returned the handle to WinMain.
    mainWindow = window;
    const char* message = nullptr;
    bool started = false;
    if (wakeEvent) {
        // Named before the start, which resets the machine when the file is no state file.
        const int loaded = loadRom();
        stateFileNotice = unusableStateNotice(loaded);
        started = startLoadedMachine(loaded, StartState::FromStateFile, message);
    }
    if (message) MessageBoxA(window, message, windowCaption, MB_OK | MB_ICONERROR);
    SetTimer(window, timerId, timerPeriodMilliseconds, timerProc);
    return started;
}
