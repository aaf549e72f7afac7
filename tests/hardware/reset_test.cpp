// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// resetHardware against the state the program started with: a snapshot of the hardware's
// globals taken while this file's statics are set up, before any test has run, compared with
// what the reset leaves after every piece of state has been changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/state_image.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

namespace {

struct HardwareState {
    PortLatches latches;
    int32_t key;
    bool coldStart;
    int32_t onReads;
    bool cableAttached;
    std::string romName, stateName;
};

HardwareState currentState() {
    return {stateImage.latches,  pressedKey.load(), coldStart,      onPressCount,
            linkCableAttached(), romFileName(),     stateFileName()};
}

const HardwareState startState = currentState();

uint8_t noPulls(uint8_t) { return 0; }
void ignoreWrite(uint8_t) {}
const LinkCableEnd someEnd{ignoreWrite, noPulls};

TEST(HardwareReset, GivesBackTheStateTheProgramStartedWith) {
    EXPECT_EQ(startState.romName, defaultRomFileName);
    EXPECT_EQ(startState.stateName, defaultStateFileName);

    stateImage.latches = {1, 2, 3, 4, 5, 6};
    pressedKey = onKeyCode;
    coldStart = true;
    onPressCount = 100;
    attachLinkCable(&someEnd);
    ASSERT_TRUE(setRomFileName("other.rom"));
    ASSERT_TRUE(setStateFileName("other.bin"));

    resetHardware();
    resetMachineFiles();
    const HardwareState after = currentState();
    EXPECT_EQ(std::memcmp(&after.latches, &startState.latches, sizeof after.latches), 0);
    EXPECT_EQ(after.key, startState.key);
    EXPECT_EQ(after.coldStart, startState.coldStart);
    EXPECT_EQ(after.onReads, startState.onReads);
    EXPECT_EQ(after.cableAttached, startState.cableAttached);
    EXPECT_EQ(after.romName, startState.romName);
    EXPECT_EQ(after.stateName, startState.stateName);
}

// The setters keep the 260-character rule for every caller: a name of 259 characters is taken,
// one of 260 (or one holding a NUL byte) leaves the name as it was; an empty name is taken.
TEST(FileNames, TheSettersTakeNamesUnder260Characters) {
    resetHardware();
    resetMachineFiles();
    struct Case {
        std::string name;
        bool taken;
    } cases[] = {
        {std::string(259, 'r'), true},
        {std::string(260, 'r'), false},
        {std::string(4000, 'r'), false},
        {std::string("a\0b", 3), false},
        {"", true},
        {"with blanks/and/slashes.bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        using Setter = bool (*)(std::string_view);
        using Getter = const char* (*)();
        for (auto [set, get] : {std::pair<Setter, Getter>{setRomFileName, romFileName},
                                std::pair<Setter, Getter>{setStateFileName, stateFileName}}) {
            ASSERT_TRUE(set("before"));
            EXPECT_EQ(set(c.name), c.taken);
            EXPECT_EQ(std::string(get()), c.taken ? c.name : "before");
        }
    }
    ASSERT_TRUE(setRomFileName("same"));
    EXPECT_TRUE(setRomFileName(romFileName()));  // its own name again
    EXPECT_STREQ(romFileName(), "same");
}

}  // namespace
