// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Front-end services on std::thread, for the headless runner, the native program and the tests:
// the emulation thread is a std::thread, the halt sleeps on a condition variable with a
// remembered wake-up flag (so that a wake-up given just before the sleep is not lost, and
// repeated wake-ups are harmless), repaint requests are counted and the close request is
// recorded. Keys are not drawn; the ON-key sequence's pause sleeps. A window program replaces
// requestRepaint, requestClose, showKey and pauseOnSequence with its own, keeping the thread
// and sleep entries.
// A std::thread cannot be terminated: a thread that does not end within the stop's wait is
// detached and left to the end of the process, and no new one starts meanwhile.

#include <cstdint>

#include "frontend/host/host_services.h"
#include "frontend/session/timing_session.h"

// The services; a caller may replace entries before it installs them with installFrontEndHost.
FrontEndHost threadHost();

// The hardware mode's clock (std::chrono::steady_clock) and timed sleep, on the same wake-ups.
TimingHost threadTimingHost();

// Waits up to `milliseconds` until the emulation thread sleeps on a halt with no wake-up
// pending, or has ended, or none runs. True when that state was reached.
bool waitUntilQuiet(uint32_t milliseconds);

// True while the emulation thread is blocked in its halt's sleep.
bool emulationAsleep();

// How often the run loop asked for a repaint, and the emulation thread for the close.
uint64_t repaintRequests();
uint32_t closeRequests();
