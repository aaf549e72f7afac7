// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstring>

#include "tests/hardware/machine_fixture.h"

using PortsTest = MachineTest;

namespace {

// The keypad as the calculator's key legend lays it out: the codes of each row, one per line.
const std::vector<std::vector<int>> keypadRows = {
    {1, 2, 3, 4},
    {9, 10, 11, 12, 13, 14, 15},
    {17, 18, 19, 20, 21, 22, 23},
    {25, 26, 27, 28, 29, 30, 31, 32},
    {33, 34, 35, 36, 37, 38, 39, 40},
    {41, 42, 43, 44, 45, 46, 47, 48},
    {49, 50, 51, 52, 53, 54, 55, 56},
};

// Sets the key and the row mask directly, then reads port 1. Both are active low: a 0 bit in the
// mask selects a row, and a 0 bit in the result marks the held key's column. The key stays held
// after the call.
uint8_t readKeys(int32_t key, uint8_t rowMask) {
    pressedKey = key;
    portLatches().keyRowMask = rowMask;
    return portIn(1);
}

}  // namespace

// A key's column is (key - 1) % 8 and its row is its index in keypadRows. Key 12 is in row 1,
// column 3, so it reads 0xF7 whenever bit 1 of the mask is clear and 0xFF otherwise.
TEST_F(PortsTest, KeypadReportsAKeyOnItsColumnOnlyWhenItsRowIsSelected) {
    EXPECT_EQ(readKeys(0, 0x00), 0xFF);
    for (size_t row = 0; row < keypadRows.size(); ++row) {
        for (int key : keypadRows[row]) {
            const uint8_t column = uint8_t(1u << ((key - 1) % 8));
            // Going through all 256 masks also shows that the bits of the other rows, and bit 7,
            // which has no row here, make no difference.
            for (unsigned mask = 0; mask < 256; ++mask) {
                const bool deselected = mask >> row & 1;
                const uint8_t expected = deselected ? 0xFF : uint8_t(~column);
                ASSERT_EQ(readKeys(key, uint8_t(mask)), expected)
                    << "key " << key << " mask " << mask;
                ASSERT_EQ(readKeys(0, uint8_t(mask)), 0xFF);
            }
        }
    }
}

// Key 41 is in row 5, column 0: mask 0xDF clears bit 5 and gives 0xFE, while 0x20 deselects just
// that row and gives 0xFF. Codes 7, 16 and -3 are in no row, so they show on their column even
// with mask 0xFF; for -3 the table index is -3 & 7 = 5.
TEST_F(PortsTest, KeypadCases) {
    struct Case {
        int32_t key;
        uint8_t mask, value;
    } cases[] = {
        {9, 0xFD, 0xFE},
        {9, 0xFF, 0xFF},
        {9, 0x00, 0xFE},
        {56, 0xBF, 0x7F},
        {4, 0xFE, 0xF7},
        {41, 0xDF, 0xFE},
        {41, 0x20, 0xFF},
        {1, 0x80, 0xFE},
        {7, 0xFF, 0xBF},
        {16, 0xFF, 0x7F},
        {-3, 0xFF, keyColumnMasks[size_t(-3 & 7)]},  // in no row
    };
    for (const Case& c : cases)
        EXPECT_EQ(readKeys(c.key, c.mask), c.value) << "key " << c.key << " mask " << int(c.mask);
}

TEST_F(PortsTest, OnKeyAfterColdStartReadsHeldFor2432Reads) {
    EXPECT_TRUE(setStateFileName((folder / "missing.bin").c_str()));
    // A missing state file is no failure: loadState still gives 1 and asks for a cold start, which
    // makes port 3 report ON as held for the first coldStartOnReads reads.
    ASSERT_EQ(loadState(), 1);
    ASSERT_TRUE(coldStart);
    for (int read = 1; read <= coldStartOnReads; ++read)
        ASSERT_EQ(portIn(3), 0x01) << "read " << read;
    EXPECT_EQ(portIn(3), 0x0A);  // read 2433
    // The read after the last forced one does not count further; from there on the real key
    // decides.
    EXPECT_EQ(onPressCount, coldStartOnReads);
    pressedKey = onKeyCode;
    EXPECT_EQ(portIn(3), 0x01);
}

TEST_F(PortsTest, OnKeyAfterWarmStartFollowsTheMouse) {
    std::string name = (folder / "state.bin").string();
    // A file of exactly the state's size, even all zero, is enough for a warm start.
    writeFile(name, Bytes(sizeof(StateFile), 0));
    EXPECT_TRUE(setStateFileName(name.c_str()));
    ASSERT_EQ(loadState(), 1);
    ASSERT_FALSE(coldStart);
    EXPECT_EQ(portIn(3), 0x0A);
    pressedKey = 40;
    EXPECT_EQ(portIn(3), 0x0A);
    pressedKey = onKeyCode;
    EXPECT_EQ(portIn(3), 0x01);
    portLatches().keyRowMask = 0xDF;  // row 5 selected: ON also shows on port 1, bit 0
    EXPECT_EQ(portIn(1), 0xFE);
    // Bit 5 set deselects ON's row on port 1, but port 3 does not look at the row mask and still
    // reports the key.
    portLatches().keyRowMask = 0x20;
    EXPECT_EQ(portIn(1), 0xFF);
    EXPECT_EQ(portIn(3), 0x01);
    EXPECT_EQ(onPressCount, 0);
}

// Each write rule and the read-back that goes with it, from the cold reset latches.
TEST_F(PortsTest, WriteAndReadRules) {
    // What is stored and what is read back may differ. Port 2 keeps the whole byte but reads back
    // its low five bits (0x3F gives 0x1F), port 5 keeps three bits (0x0B gives 3), and port 7
    // takes only bits 2 and 3, so 0x00 turns the reset value 0x0F into 0x03.
    struct Case {
        uint8_t port, value;
        uint8_t PortLatches::*latch;
        uint8_t stored, readBack;
    } cases[] = {
        {2, 0x3F, &PortLatches::port2Latch, 0x3F, 0x1F},
        {2, 0xE0, &PortLatches::port2Latch, 0xE0, 0x00},
        {5, 0x0B, &PortLatches::romPage, 0x03, 0x03},
        {5, 0xFF, &PortLatches::romPage, 0x07, 0x07},
        {6, 0xA5, &PortLatches::port6Latch, 0xA5, 0xA5},
        {7, 0xFF, &PortLatches::port7Latch, 0x0F, 0x0F},
        {7, 0x00, &PortLatches::port7Latch, 0x03, 0x03},
        {7, 0x04, &PortLatches::port7Latch, 0x07, 0x07},
        {1, 0x5A, &PortLatches::keyRowMask, 0x5A, 0xFF},  // IN 1 is the keypad (no key held)
        {3, 0x03, &PortLatches::port3Latch, 0x03, 0x0A},  // IN 3 is the ON key (not held)
    };
    for (const Case& c : cases) {
        resetMachine();
        PortLatches expected = portLatches();
        // Just this one latch may change; comparing the whole struct below catches a write that
        // spills into another.
        expected.*c.latch = c.stored;
        const uint8_t* fetchBefore = fetchPointer;
        portOut(c.port, c.value);
        EXPECT_EQ(std::memcmp(&portLatches(), &expected, sizeof expected), 0)
            << "OUT " << int(c.port);
        EXPECT_EQ(portIn(c.port), c.readBack) << "IN " << int(c.port);
        // Even a write to the ROM page latch must leave the fetch pointer where it was.
        EXPECT_EQ(fetchPointer, fetchBefore);
    }
    // The port-7 bits other than 2 and 3 keep their own value.
    portLatches().port7Latch = 0xF0;
    portOut(7, 0xFF);
    EXPECT_EQ(portLatches().port7Latch, 0xFC);
}

TEST_F(PortsTest, UnconnectedPortsIgnoreWritesAndReadFF) {
    resetMachine();
    // 0x5A differs from both values written below, so a stray write into RAM would change it.
    std::memset(ram, 0x5A, ramSize);
    StateFile before = stateImage;
    for (unsigned port = 0; port < 256; ++port) {
        if (port >= 1 && port <= 7 && port != 4) continue;
        portOut(uint8_t(port), 0x00);
        portOut(uint8_t(port), 0xFF);
        ASSERT_EQ(portIn(uint8_t(port)), 0xFF) << "IN " << port;
    }
    EXPECT_EQ(std::memcmp(&stateImage, &before, sizeof before), 0);
}
