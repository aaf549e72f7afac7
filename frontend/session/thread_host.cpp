// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/thread_host.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "frontend/session/emulation_control.h"

namespace {

// Runs one emulation thread for the front end and lets other threads wake it, wait for its end or
// wait until it goes idle. threadHost and threadTimingHost hand the functions out as tables. One
// mutex guards the slot's flags and the sleep flags, and one condition variable announces their
// changes, so a waiter tests its own condition again at each notice. waitForThread comes before
// releaseThread, with terminateThread between them only when the wait timed out.
std::mutex hostMutex;
std::condition_variable hostChanged;

// The one emulation thread (guarded by hostMutex, except the std::thread object, which only
// the window thread touches).
struct ThreadSlot {
    std::thread thread;
    bool running = false;    // started and not yet released
    bool ended = false;      // threadMain has returned
    // Nothing clears it, so once it is set startThread returns nullptr for good.
    bool abandoned = false;  // did not end within a stop's wait and was detached
};
ThreadSlot slot;

bool wakePending = false;
bool asleep = false;

std::atomic<uint64_t> repaintCount{0};
std::atomic<uint32_t> closeCount{0};

HostThread startThread() {
    {
        std::lock_guard lock(hostMutex);
        if (slot.running || slot.abandoned) return nullptr;
        slot.running = true;
        // Cleared before the thread starts, or waitForThread would see the previous run's end and
        // return true at once.
        slot.ended = false;
    }
    slot.thread = std::thread([] {
        threadMain();
        std::lock_guard lock(hostMutex);
        slot.ended = true;
        hostChanged.notify_all();
    });
    return &slot;
}

bool waitForThread(HostThread, uint32_t milliseconds) {
    std::unique_lock lock(hostMutex);
    return hostChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [] { return slot.ended; });
}

void terminateThread(HostThread) {
    std::lock_guard lock(hostMutex);
    slot.abandoned = true;
}

void releaseThread(HostThread) {
    // Copied under the lock, while the join happens outside it: the thread takes hostMutex to set
    // ended after threadMain returns, so a join with the mutex held would deadlock.
    bool abandoned;
    {
        std::lock_guard lock(hostMutex);
        abandoned = slot.abandoned;
        slot.running = false;
    }
    if (abandoned) slot.thread.detach();
    else if (slot.thread.joinable()) slot.thread.join();
}

void wakeEmulation() {
    std::lock_guard lock(hostMutex);
    wakePending = true;
    hostChanged.notify_all();
}

void sleepEmulation() {
    std::unique_lock lock(hostMutex);
    asleep = true;
    // For waitUntilQuiet, which tests asleep. The mutex stays held until the wait below releases
    // it, so no wake-up slips in between.
    hostChanged.notify_all();
    hostChanged.wait(lock, [] { return wakePending; });
    wakePending = false;
    asleep = false;
}

uint64_t monotonicNow() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The paced loop's sleep, ended early by a wake-up, which it takes.
void sleepUntil(uint64_t nanoseconds) {
    std::unique_lock lock(hostMutex);
    // Counted from the same epoch as monotonicNow, so a deadline can be computed from its
    // readings.
    const auto deadline = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(nanoseconds)));
    hostChanged.wait_until(lock, deadline, [] { return wakePending; });
    wakePending = false;
}

void requestRepaint() { repaintCount.fetch_add(1, std::memory_order_relaxed); }

void requestClose() {
    closeCount.fetch_add(1);
    std::lock_guard lock(hostMutex);
    hostChanged.notify_all();
}

void noKey(uint8_t, KeyLook) {}

void pauseOnSequence(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

FrontEndHost threadHost() {
    return {startThread,    waitForThread,  terminateThread, releaseThread, wakeEmulation,
            sleepEmulation, requestRepaint, requestClose,    noKey,         pauseOnSequence};
}

TimingHost threadTimingHost() { return {monotonicNow, sleepUntil}; }

bool waitUntilQuiet(uint32_t milliseconds) {
    std::unique_lock lock(hostMutex);
    // A woken sleeper leaves asleep set until it has the mutex back; testing wakePending too keeps
    // that moment from counting as quiet.
    return hostChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [] {
        return !slot.running || slot.ended || (asleep && !wakePending);
    });
}

bool emulationAsleep() {
    std::lock_guard lock(hostMutex);
    return asleep && !wakePending;
}

uint64_t repaintRequests() { return repaintCount.load(std::memory_order_relaxed); }
uint32_t closeRequests() { return closeCount.load(); }
