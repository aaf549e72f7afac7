// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The platform services the portable front end needs, supplied by each program: the Windows
// program (CreateThread, WaitForSingleObject, TerminateThread, CloseHandle, an auto-reset event,
// InvalidateRect, PostMessageA, DrawEdge, Sleep), the std::thread host of the headless runner
// and the native program (frontend/session/thread_host.h), and the tests' fakes. A program fills in
// a FrontEndHost and passes it to installFrontEndHost before it calls startMachine; every entry
// must be set. Each program has one main window, which the host knows itself.
//
// `HostThread` is an emulation-thread handle, opaque to the portable code; nullptr means none.

#include <cstdint>

#include "core/control_word.h"

using HostThread = void*;

// How a key of the picture looks: pushed in while the mouse or the keyboard holds it, raised
// at rest.
enum class KeyLook { Pressed, Raised };

struct FrontEndHost {
    // ---- the emulation thread (called on the window thread) ----

    // Creates a thread that calls threadMain() at once and ends when it returns. Returns its
    // handle, or nullptr when no thread could be created.
    HostThread (*startThread)();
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
    void (*requestClose)();

    // ---- the key tracker's feedback and its ON-key sequence (window thread) ----

    // Key `index` of keyRects (frontend/input/key_table.h) now looks pressed or raised: the host
    // redraws its edge at once.
    void (*showKey)(uint8_t index, KeyLook look);
    // The ON-key sequence's pause between its interrupts, on the window thread: the firmware
    // handles the interrupt just posted meanwhile. A window program sleeps the given time
    // (Sleep); the headless runner waits for the processor to halt instead.
    void (*pauseOnSequence)(uint32_t milliseconds);
};

extern FrontEndHost frontEndHost;

// Installs the host's services, and also sets the core's run-loop hooks (core/host_hooks.h)
// from requestRepaint and sleepEmulation.
void installFrontEndHost(const FrontEndHost& host);

// Stores the request with an atomic exchange, then wakes the emulation thread. The request
// replaces whatever the word holds, a halt included (the processor then runs on past its
// HALT); the timer therefore stores its repaint requests itself, only into an empty word.
void postRequest(ControlWord request);
