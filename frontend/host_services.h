#pragma once
// The platform services the portable front end needs, supplied by each program: the Windows
// program (CreateThread, WaitForSingleObject, TerminateThread, CloseHandle, an auto-reset event,
// InvalidateRect, PostMessageA, DrawEdge, Sleep), the headless runner and the tests (std::thread
// and a semaphore, or fakes). A program fills in a FrontEndHost and passes it to
// installFrontEndHost before it calls startMachine; every entry must be set.
//
// Handles are opaque to the portable code: `HostWindow` is the main window (HWND), `HostDc` a
// device context (HDC), `HostThread` an emulation-thread handle (HANDLE); nullptr means none.

#include <cstdint>

struct KeyRect;

using HostWindow = void*;
using HostDc = void*;
using HostThread = void*;

enum class KeyEdge { Etched, Raised };

struct FrontEndHost {
    // ---- the emulation thread (called on the window thread) ----

    // Creates a thread that calls threadMain(window) at once and ends when it returns. Returns
    // its handle, or nullptr when no thread could be created.
    HostThread (*startThread)(HostWindow window);
    // Waits until the thread has ended, at most `milliseconds`. True when it ended in time;
    // false when the time ran out or the wait failed. Must return at once for an ended thread.
    bool (*waitForThread)(HostThread thread, uint32_t milliseconds);
    // Forced end after a failed wait (TerminateThread with exit code 0). A platform that
    // cannot terminate a thread may leave it running; the stop reports false all the same.
    void (*terminateThread)(HostThread thread);
    // Releases the handle (CloseHandle). Called once per handle, after the thread has ended or
    // has been terminated.
    void (*releaseThread)(HostThread thread);

    // ---- sleeping and waking (the emulation thread's halt) ----

    // Window thread: wakes the emulation thread if it sleeps in sleepEmulation. A wake-up given
    // while it does not sleep must be remembered (at least one), so that its next
    // sleepEmulation returns at once: an auto-reset event or a binary semaphore.
    void (*wakeEmulation)();
    // Emulation thread: blocks until woken (or returns at once when a wake-up is pending).
    void (*sleepEmulation)();

    // ---- requests of the emulation thread to the window (must not block) ----

    // Marks the LCD for repainting later (InvalidateRect with no rectangle, no erase).
    void (*requestRepaint)();
    // Asks the window thread to run its close handler later (PostMessageA WM_CLOSE, 0, 0).
    void (*requestClose)(HostWindow window);

    // ---- the key tracker's feedback and its ON-key sequence (window thread) ----

    // Draws the etched or raised edge inside key.bounds, on `dc` when it is not nullptr, else
    // on the window's own device context at once (GetDC, DrawEdge with BF_RECT, ReleaseDC).
    void (*drawKeyEdge)(HostWindow window, HostDc dc, const KeyRect& key, KeyEdge edge);
    // Sleeps for the given time on the window thread (Sleep).
    void (*sleepMilliseconds)(uint32_t milliseconds);
};

extern FrontEndHost frontEndHost;

// Installs the host's services, and also sets the core's run-loop hooks (core/host_hooks.h)
// from requestRepaint and sleepEmulation.
void installFrontEndHost(const FrontEndHost& host);
