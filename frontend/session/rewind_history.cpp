// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/rewind_history.h"

#include <cstring>
#include <deque>
#include <vector>

#include "frontend/input/held_keys.h"
#include "frontend/input/key_tracker.h"
#include "frontend/session/machine_service.h"
#include "hardware/snapshot.h"
#include "hardware/timing.h"

namespace {

// One moment: the machine and the key tracker.
struct Moment {
    MachineSnapshot machine;
    KeyTracker keys;
};

// An older moment as the difference from the moment after it: runs of a 2-byte offset from
// the end of the previous run, a 2-byte length and the older bytes.
struct Step {
    std::vector<uint8_t> runs;
    KeyTracker keys;
};

constexpr size_t machineBytes = sizeof(MachineSnapshot);
static_assert(machineBytes < 0x10000);

Moment newest;
bool haveNewest = false;
std::deque<Step> older;  // the oldest first; older.back() turns newest into the one before it
size_t olderBytes = 0;
uint32_t ticks = 0;
bool enabled = false;

uint8_t* bytesOf(MachineSnapshot& s) { return reinterpret_cast<uint8_t*>(&s); }

void put16(std::vector<uint8_t>& out, size_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// The runs that turn `to` back into `from`.
std::vector<uint8_t> difference(const uint8_t* from, const uint8_t* to) {
    std::vector<uint8_t> runs;
    size_t at = 0, last = 0;
    while (at < machineBytes) {
        if (from[at] == to[at]) {
            ++at;
            continue;
        }
        size_t end = at;
        // A run ends at four equal bytes in a row, so that short gaps do not cost a header.
        for (size_t same = 0; end < machineBytes && same < 4; ++end)
            same = from[end] == to[end] ? same + 1 : 0;
        while (end > at && from[end - 1] == to[end - 1]) --end;
        put16(runs, at - last);
        put16(runs, end - at);
        runs.insert(runs.end(), from + at, from + end);
        last = end;
        at = end;
    }
    return runs;
}

void applyRuns(const std::vector<uint8_t>& runs, uint8_t* bytes) {
    size_t at = 0;
    for (size_t i = 0; i + 4 <= runs.size();) {
        at += size_t(runs[i] | runs[i + 1] << 8);
        size_t length = size_t(runs[i + 2] | runs[i + 3] << 8);
        std::memcpy(bytes + at, runs.data() + i + 4, length);
        at += length;
        i += 4 + length;
    }
}

size_t stepCost(const Step& step) { return step.runs.capacity() + sizeof(Step); }

void dropOldest() {
    olderBytes -= stepCost(older.front());
    older.pop_front();
}

}  // namespace

void enableRewindHistory(bool on) { enabled = on; }

void rewindTick() {
    if (enabled && ++ticks % rewindStepTicks == 0) recordRewindStep();
}

void recordRewindStep() {
    static Moment now;
    const char* reason = nullptr;
    if (!takeMachineSnapshot(now.machine, reason)) return;
    now.keys = keyTracker;
    if (haveNewest) {
        Step step{difference(bytesOf(newest.machine), bytesOf(now.machine)), newest.keys};
        step.runs.shrink_to_fit();
        olderBytes += stepCost(step);
        older.push_back(std::move(step));
    }
    newest = now;
    haveNewest = true;
    while (older.size() > rewindStepCapacity ||
           (!older.empty() && rewindMemoryUsed() > rewindMemoryLimit))
        dropOldest();
}

bool rewindSteps(uint32_t steps, bool keepKeys, const char*& reason) {
    if (!haveNewest || steps > older.size()) {
        reason = "the calculator's history does not reach that far back";
        return false;
    }
    static Moment then;
    then = newest;
    for (uint32_t k = 0; k < steps; ++k) {
        const Step& step = older[older.size() - 1 - k];
        applyRuns(step.runs, bytesOf(then.machine));
        then.keys = step.keys;
    }
    if (!restoreMachineSnapshot(then.machine, reason)) return false;
    for (uint32_t k = 0; k < steps; ++k) {
        olderBytes -= stepCost(older.back());
        older.pop_back();
    }
    newest = then;
    if (timingMode() == TimingMode::Hardware) {
        // The keypad reads what is held (frontend/input/held_keys.h): the tracker's key is let
        // go, and the step's held again.
        keyTracker.release();
        if (!keepKeys) return true;
        keyTracker = then.keys;
        if (keyTracker.buttonHeld()) holdCalculatorKey(keyTracker.rectIndex());
        return true;
    }
    if (keepKeys) keyTracker = then.keys;
    else keyTracker.release();
    return true;
}

uint32_t rewindStepsHeld() { return haveNewest ? uint32_t(older.size() + 1) : 0; }

size_t rewindMemoryUsed() { return sizeof newest + olderBytes + sizeof older; }

void clearRewindHistory() {
    older.clear();
    olderBytes = 0;
    haveNewest = false;
    ticks = 0;
}

void forgetKeysAndHistory() {
    keyTracker.release();
    keyTracker = KeyTracker();
    clearRewindHistory();
}
