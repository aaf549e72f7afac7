// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Front-end services that record what the portable code asks of the host, with no thread
// behind them, and a fixture that gives each test a fresh machine and front end (resetCore,
// resetHardware, resetFrontEnd: no thread, an empty control word, no key, no cold start, an
// idle key tracker, nothing in the close sequence, the default file names) with the LCD on.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/control_word.h"
#include "core/registers.h"
#include "core/run_loop.h"
#include "core/state_image.h"
#include "frontend/host/host_services.h"
#include "frontend/input/key_table.h"
#include "frontend/input/key_tracker.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

struct Wake {
    int32_t control;  // controlWord when the wake-up came
    int32_t key;      // pressedKey then
    bool operator==(const Wake&) const = default;
};

struct Edge {
    uint8_t code;  // of the key shown
    KeyLook look;
    bool operator==(const Edge&) const = default;
};

struct FakeHost {
    std::vector<Wake> wakes;
    std::vector<Edge> edges;
    std::vector<uint32_t> pauses;  // of the ON-key sequence
    std::vector<uint32_t> waits;
    int started = 0;
    int terminated = 0;
    int released = 0;
    bool threadEnds = true;  // what waitForThread answers
};

inline FakeHost fake;
inline int fakeThreadToken;

inline FrontEndHost fakeHost() {
    return {
        []() -> HostThread {
            ++fake.started;
            return &fakeThreadToken;
        },
        [](HostThread, uint32_t ms) {
            fake.waits.push_back(ms);
            return fake.threadEnds;
        },
        [](HostThread) { ++fake.terminated; },
        [](HostThread) { ++fake.released; },
        [] {
            fake.wakes.push_back({controlWord.load(), pressedKey.load()});
        },
        [] {},
        [] {},
        [] {},
        [](uint8_t index, KeyLook look) {
            fake.edges.push_back({keyRects[index].code, look});
        },
        [](uint32_t ms) { fake.pauses.push_back(ms); },
    };
}

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = {};
        installFrontEndHost(fakeHost());
        resetCore();
        resetHardware();
        resetMachineFiles();
        resetFrontEnd();
        setLcd(true);
    }

    static void setLcd(bool on) { portLatches().port3Latch = on ? 0x0B : 0x03; }

    // The middle of a key's rectangle, found by its name.
    static void pressKey(const char* name) {
        uint8_t index = findKeyByName(name);
        ASSERT_LT(index, keyCount) << name;
        const KeyBounds& b = keyRects[index].bounds;
        keyTracker.press((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
};
