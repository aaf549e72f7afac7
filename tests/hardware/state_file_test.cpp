// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstring>

#include "tests/hardware/machine_fixture.h"

// Checks the state file in both directions between disk and the global machine (RAM, registers,
// port latches, coldStart). Images built byte by byte are written to the name that SetUp has
// registered, loadState reads them, and the globals are compared with the same bytes; saveState is
// checked against the raw file and then by loading it again. The remaining tests give loadState
// files of the wrong length, no file, or names it cannot read, and expect a cold start that leaves
// RAM as it was. A file name must be set before either call, since neither takes one.
class StateFileTest : public MachineTest {
protected:
    std::string stateName;

    void SetUp() override {
        MachineTest::SetUp();
        stateName = (folder / "Ti85stat.bin").string();
        EXPECT_TRUE(setStateFileName(stateName.c_str()));
    }

    // A state file made from the byte layout alone: RAM, then the register slot, then the
    // six latches, all at their offsets.
    static Bytes layoutFile() {
        Bytes file = pattern(0x8000, 3);
        // The values differ from one another, so two swapped registers or a reversed byte pair
        // fail the load test.
        const uint8_t registerBytes[26] = {
            0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,  // F A C B E D L H
            0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE,  // IX IY PC SP, low byte first
            0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // F' A' C' B' E' D' L' H'
            0x05, 0x42,                                      // interrupt byte (IFF1, IM 2), I
        };
        file.insert(file.end(), registerBytes, registerBytes + 26);
        // Apart from the page, each low digit is its port number, which makes a mix-up visible.
        // The page is 4, inside 0 to 7, so loading leaves it unchanged.
        const uint8_t latches[6] = {0xA6, 0xA2, 0xA7, 0x04, 0xA1, 0xA3};  // ports 6 2 7 5 1 3
        file.insert(file.end(), latches, latches + 6);
        return file;
    }
};

TEST_F(StateFileTest, LoadsTheByteLayoutIntoRegistersRamAndLatches) {
    const Bytes file = layoutFile();
    ASSERT_EQ(file.size(), 32800u);
    writeFile(stateName, file);
    ASSERT_EQ(loadState(), 1);
    EXPECT_FALSE(coldStart);
    EXPECT_EQ(ramBytes(), Bytes(file.begin(), file.begin() + 0x8000));
    // F comes before A in the file, so the bytes 0x11, 0x22 read as the pair 0x2211.
    EXPECT_EQ(af(), 0x2211);
    EXPECT_EQ(bc(), 0x4433);
    EXPECT_EQ(de(), 0x6655);
    EXPECT_EQ(hl(), 0x8877);
    EXPECT_EQ(regs.ix, 0x1234);
    EXPECT_EQ(regs.iy, 0x5678);
    EXPECT_EQ(regs.pc, 0x9ABC);
    EXPECT_EQ(regs.sp, 0xDEF0);
    EXPECT_EQ((Bytes{regs.fAlt, regs.aAlt, regs.cAlt, regs.bAlt, regs.eAlt, regs.dAlt, regs.lAlt,
                     regs.hAlt}),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(iff1());
    // The stored 0x05 is binary 101: bit 0 is IFF1 and the bits above it give mode 2.
    EXPECT_EQ((regs.interruptByte & interruptModeMask) >> 1, 2);
    EXPECT_EQ(regs.i, 0x42);
    const PortLatches& l = portLatches();
    EXPECT_EQ(
        (Bytes{l.port6Latch, l.port2Latch, l.port7Latch, l.romPage, l.keyRowMask, l.port3Latch}),
        (Bytes{0xA6, 0xA2, 0xA7, 0x04, 0xA1, 0xA3}));
    EXPECT_EQ(portIn(6), 0xA6);
    EXPECT_EQ(portIn(5), 0x04);
}

TEST_F(StateFileTest, PageByteIsBroughtIntoRange) {
    // The low three bits of the stored byte survive: 0x0D is 1101 in binary and becomes 5, 0x08
    // becomes 0.
    const std::pair<uint8_t, uint8_t> cases[] = {{0x0D, 5}, {0x07, 7}, {0x08, 0}, {0xFF, 7}};
    for (auto [stored, page] : cases) {
        Bytes file = layoutFile();
        // The page is the fourth latch: 0x8000 of RAM + 26 register bytes + 3 = 0x801D.
        file[0x801D] = stored;
        writeFile(stateName, file);
        loadState();
        EXPECT_EQ(romPage, page) << int(stored);
    }
}

TEST_F(StateFileTest, SaveThenLoadReproducesTheMachine) {
    const Bytes ramBefore = pattern(ramSize, 9);
    std::memcpy(ram, ramBefore.data(), ramSize);
    const Bytes registerBytes = pattern(sizeof regs, 77);
    std::memcpy(&regs, registerBytes.data(), sizeof regs);
    // Page 6 is in range on purpose; 0x0E would come back as 6 and break the comparison of
    // latches.
    portLatches() = {0x16, 0x12, 0x1F, 0x06, 0x3C, 0x0B};
    const Bytes latchesBefore = latchBytes();
    ASSERT_EQ(saveState(), 1);

    // The file is the byte layout itself.
    const Bytes file = readFile(stateName);
    ASSERT_EQ(file.size(), 32800u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 0x8000), ramBefore);
    EXPECT_EQ(Bytes(file.begin() + 0x8000, file.begin() + 0x801A), registerBytes);
    EXPECT_EQ(Bytes(file.begin() + 0x801A, file.end()), latchesBefore);

    // Wiped so that the values compared below must come from the file.
    regs = {};
    std::memset(&stateImage, 0, sizeof stateImage);
    ASSERT_EQ(loadState(), 1);
    EXPECT_FALSE(coldStart);
    EXPECT_EQ(ramBytes(), ramBefore);
    EXPECT_EQ(
        Bytes(reinterpret_cast<uint8_t*>(&regs), reinterpret_cast<uint8_t*>(&regs) + sizeof regs),
        registerBytes);
    EXPECT_EQ(latchBytes(), latchesBefore);
    // Saving must leave no other file beside the state file.
    EXPECT_EQ(listing(folder), std::vector<std::string>{"Ti85stat.bin"});
}

// Files near the size: only one of exactly 32800 bytes loads; a shorter or longer one (a ROM
// image given as the state file) changes nothing the cold reset does not set.
TEST_F(StateFileTest, FilesOfEveryLengthNearTheSize) {
    // The sizes include the ends of the sections: 0x8000 is RAM alone, 0x801A is RAM and registers
    // without latches.
    for (size_t size :
         {size_t(0), size_t(1), size_t(0x7FFF), size_t(0x8000), size_t(0x801A), size_t(32799),
          size_t(32800), size_t(32801), size_t(65536), size_t(131072)}) {
        SCOPED_TRACE(size);
        const Bytes ramBefore = pattern(ramSize, 5);
        std::memcpy(ram, ramBefore.data(), ramSize);
        regs = {};
        regs.a = 0x99;
        regs.ix = 0x4321;
        portLatches() = {0x71, 0x72, 0x73, 0x04, 0x75, 0x76};
        coldStart = false;
        Bytes file = layoutFile();
        // Cuts the image or pads it with 0xC3; at 32800 it stays as built.
        file.resize(size, 0xC3);
        writeFile(stateName, file);

        // The result is 1 for a refused file too, so coldStart tells the two outcomes apart.
        ASSERT_EQ(loadState(), 1);
        if (size == 32800) {
            EXPECT_FALSE(coldStart);
            EXPECT_EQ(ramBytes(), Bytes(file.begin(), file.begin() + 0x8000));
            EXPECT_EQ(regs.pc, 0x9ABC);
            EXPECT_EQ(latchBytes(), (Bytes{0xA6, 0xA2, 0xA7, 0x04, 0xA1, 0xA3}));
        } else {
            EXPECT_TRUE(coldStart);
            EXPECT_EQ(ramBytes(), ramBefore);
            EXPECT_EQ(regs.pc, 0x0000);
            EXPECT_EQ(regs.sp, 0xF000);
            // A and IX keep their values because the cold reset sets PC and SP but does not clear
            // the whole register block.
            EXPECT_EQ(regs.a, 0x99);
            EXPECT_EQ(regs.ix, 0x4321);
            EXPECT_EQ(latchBytes(), (Bytes{0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B}));
        }
    }
}

TEST_F(StateFileTest, ColdStartFromAFreshMachine) {
    ASSERT_EQ(loadState(), 1);  // no file at all
    EXPECT_TRUE(coldStart);
    EXPECT_EQ(ramBytes(), Bytes(ramSize, 0));
    RegisterBlock expected{};
    expected.sp = 0xF000;
    EXPECT_EQ(std::memcmp(&regs, &expected, sizeof regs), 0);
    EXPECT_EQ(latchBytes(), (Bytes{0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B}));
}

TEST_F(StateFileTest, UnreadableNamesGiveAColdStart) {
    fs::create_directory(folder / "adir");
    // The last name is padded to 259 characters in total: a 40-character folder, the separator and
    // 218 letters.
    const std::string names[] = {
        (folder / "adir").string(), (folder / "adir/").string(), "",
        (folder / "nowhere" / "Ti85stat.bin").string(),
        (folder / std::string(259 - folder.string().size() - 1, 'n')).string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_LT(name.size(), fileNameCapacity);
        EXPECT_TRUE(setStateFileName(name.c_str()));
        // Cleared on each pass, as the previous name left it true.
        coldStart = false;
        std::memset(ram, 0x3C, ramSize);
        EXPECT_EQ(loadState(), 1);
        EXPECT_TRUE(coldStart);
        EXPECT_EQ(ramBytes(), Bytes(ramSize, 0x3C));
    }
}
