// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snapshots of the machine on their own (no thread): taking and putting back every part, the
// side file's layout, the refusals of damaged, foreign and newer side files with the machine
// untouched, and the two files on disk (the state file alone loads as the plain loader reads
// it, a side file left over from another state is not used).
#include "hardware/snapshot.h"

#include "core/registers.h"
#include "core/timed_run_loop.h"
#include "hardware/snapshot_files.h"
#include "tests/hardware/machine_fixture.h"
#include "tests/test_names.h"

namespace {

class SnapshotTest : public MachineTest {
protected:
    // A machine unlike the cold reset everywhere.
    static void markMachine() {
        for (uint32_t i = 0; i < ramSize; ++i) ram[i] = uint8_t(i * 7 + 1);
        regs.pc = 0x1234;
        regs.sp = 0xE000;
        regs.c = 0xEF;
        portLatches() = {0x11, 0x22, 0x33, 0x05, 0x7E, 0x0B};
        coldStart = true;
        onPressCount = 77;
        pressedKey.store(9);
    }

    static MachineSnapshot taken(bool halted) {
        static MachineSnapshot snapshot;
        takeSnapshot(snapshot, halted);
        return snapshot;
    }

    static Bytes sideOf(const MachineSnapshot& snapshot) {
        uint8_t side[snapshotSideCapacity];
        const size_t size = encodeSnapshotSide(snapshot, side);
        return Bytes(side, side + size);
    }

    // The hardware timing mode with its clock unlike a fresh start's everywhere: 1,000,000
    // T-states run, the timer's next period 1234 T-states ahead, its interrupt pending, EI's
    // delay under way, port 0 written, the processor halted.
    static void markTiming() {
        setTimingMode(TimingMode::Hardware);
        tStates = 1'000'000;
        restartTiming();
        timedEvent.at = tStates + 1234;
        raiseTimerInterrupt();
        setEnableDelayPending(true);
        lcdPageWritten(0x25);
        cpuHalted = true;
    }

    static bool decode(const MachineSnapshot& from, const Bytes& side, MachineSnapshot& into,
                       const char*& reason) {
        return decodeSnapshot(reinterpret_cast<const uint8_t*>(&from.state), sizeof from.state,
                              side.data(), side.size(), into, reason);
    }
};

TEST_F(SnapshotTest, EveryPartComesBackAfterTheMachineChanged) {
    markMachine();
    const MachineSnapshot snapshot = taken(true);
    EXPECT_EQ(snapshot.state.registerSlot.pc, 0x1234) << "the register slot holds the registers";

    resetCore();
    resetHardware();
    EXPECT_TRUE(restoreSnapshot(snapshot)) << "the halt comes back";
    EXPECT_EQ(regs.pc, 0x1234);
    EXPECT_EQ(regs.c, 0xEF);
    EXPECT_EQ(ram[100], uint8_t(100 * 7 + 1));
    EXPECT_EQ(romPage, 5);
    EXPECT_EQ(portLatches().keyRowMask, 0x7E);
    EXPECT_TRUE(coldStart);
    EXPECT_EQ(onPressCount, 77);
    EXPECT_EQ(pressedKey.load(), 9);
}

TEST_F(SnapshotTest, TheSideFileReadsBackAsTheSameSnapshot) {
    markMachine();
    const MachineSnapshot snapshot = taken(true);
    const Bytes side = sideOf(snapshot);
    ASSERT_EQ(side.size(), snapshotSideHeaderSize + 8 + snapshotMachinePartSize)
        << "no timing part in the key-events mode";
    EXPECT_EQ(std::string(side.begin(), side.begin() + 7), "ABASNAP");
    EXPECT_EQ(std::string(side.begin() + 16, side.begin() + 20), "MACH");

    MachineSnapshot read{};
    const char* reason = nullptr;
    ASSERT_TRUE(decode(snapshot, side, read, reason)) << reason;
    EXPECT_EQ(std::memcmp(&read.state, &snapshot.state, sizeof read.state), 0);
    EXPECT_TRUE(read.halted);
    EXPECT_TRUE(read.coldStart);
    EXPECT_EQ(read.onPressCount, 77);
    EXPECT_EQ(read.pressedKey, 9);
}

// What the side file holds, changed at an offset, and what the reader must then say.
struct SideCase {
    const char* what;
    size_t keep;  // the side file cut to this many bytes (SIZE_MAX: whole)
    size_t offset;
    uint8_t value;
    const char* reason;  // nullptr: accepted
};

class SideFileTest : public SnapshotTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideFileTest, IsReadOrRefusedWithItsReason) {
    const SideCase& c = GetParam();
    markMachine();
    const MachineSnapshot snapshot = taken(false);
    Bytes side = sideOf(snapshot);
    if (c.offset < side.size()) side[c.offset] = c.value;
    if (c.keep < side.size()) side.resize(c.keep);
    const StateFile before = stateImage;

    MachineSnapshot read{};
    const char* reason = nullptr;
    const bool ok = decode(snapshot, side, read, reason);
    EXPECT_EQ(std::memcmp(&stateImage, &before, sizeof before), 0) << "the machine is untouched";
    if (!c.reason) {
        EXPECT_TRUE(ok) << reason;
        return;
    }
    ASSERT_FALSE(ok);
    EXPECT_STREQ(reason, c.reason);
}

constexpr char truncated[] = "has a side file that is truncated";
constexpr char damaged[] = "has a side file that is damaged";
constexpr char foreign[] = "has a side file that is not an Abacore snapshot";
constexpr char newer[] = "was saved by a newer version of Abacore";

INSTANTIATE_TEST_SUITE_P(
    Cases, SideFileTest,
    ::testing::Values(SideCase{"whole", SIZE_MAX, SIZE_MAX, 0, nullptr},
                      SideCase{"empty", 0, SIZE_MAX, 0, truncated},
                      SideCase{"magic only", 8, SIZE_MAX, 0, truncated},
                      SideCase{"header only", 16, SIZE_MAX, 0, damaged},
                      SideCase{"part cut short", 30, SIZE_MAX, 0, truncated},
                      SideCase{"another program's file", SIZE_MAX, 0, 'P', foreign},
                      SideCase{"newer version", SIZE_MAX, 8, 2, newer},
                      SideCase{"version 0", SIZE_MAX, 8, 0, damaged},
                      SideCase{"unknown needed part", SIZE_MAX, 16, 'T', newer},
                      SideCase{"unknown optional part", SIZE_MAX, 16, 't', damaged},
                      SideCase{"halt flag out of range", SIZE_MAX, 24, 2, damaged},
                      SideCase{"ROM page not the state's", SIZE_MAX, 26, 3, damaged},
                      SideCase{"held key out of range", SIZE_MAX, 32, 99, damaged},
                      SideCase{"part longer than the file", SIZE_MAX, 20, 13, truncated},
                      SideCase{"state replaced since", SIZE_MAX, 12, 0x5A, nullptr}),
    [](const auto& param) { return caseName(param.index, param.param.what); });

TEST_F(SnapshotTest, TheHardwareModesClockComesBackThroughTheSideFile) {
    markMachine();
    markTiming();
    const MachineSnapshot snapshot = taken(false);
    EXPECT_TRUE(snapshot.timed);
    EXPECT_TRUE(snapshot.halted) << "the processor's own halt is the snapshot's";
    const Bytes side = sideOf(snapshot);
    ASSERT_EQ(side.size(), snapshotSideCapacity);
    EXPECT_EQ(std::string(side.begin() + 36, side.begin() + 40), "TIME");

    MachineSnapshot read{};
    const char* reason = nullptr;
    ASSERT_TRUE(decode(snapshot, side, read, reason)) << reason;
    resetCore();
    resetHardware();
    setTimingMode(TimingMode::Hardware);
    tStates = 5;
    EXPECT_FALSE(restoreSnapshot(read)) << "no key-event halt in the hardware mode";
    EXPECT_EQ(tStates, 1'000'000u);
    EXPECT_EQ(timedEvent.at, 1'001'234u);
    EXPECT_TRUE(timerInterruptPending());
    EXPECT_FALSE(onInterruptPending());
    EXPECT_TRUE(interruptLine);
    EXPECT_TRUE(enableDelayPending());
    EXPECT_EQ(lcdPage(), 0x25);
    EXPECT_TRUE(cpuHalted);
    EXPECT_EQ(regs.pc, 0x1234);
}

// Across the modes: a snapshot of one mode put in place in the other. The halt is the
// processor's in both; a snapshot without a clock starts the timer afresh, as a loaded state
// file does, and the key-events mode has no use for a clock.
TEST_F(SnapshotTest, ASnapshotOfOneModeRunsInTheOther) {
    markMachine();
    const MachineSnapshot keyEvents = taken(true);
    markTiming();
    const MachineSnapshot hardware = taken(false);

    markTiming();
    EXPECT_FALSE(restoreSnapshot(keyEvents));
    EXPECT_EQ(tStates, 1'000'000u) << "the count goes on";
    EXPECT_EQ(timedEvent.at, 1'000'000u + timerPeriodTStates) << "the timer's period afresh";
    EXPECT_FALSE(timerInterruptPending());
    EXPECT_FALSE(enableDelayPending());
    EXPECT_TRUE(cpuHalted) << "the key-event halt becomes the processor's";

    markTiming();
    clearTimedCpuState();
    setTimingMode(TimingMode::KeyEvents);
    tStates = 7;
    EXPECT_TRUE(restoreSnapshot(hardware)) << "the processor's halt becomes a key-event halt";
    EXPECT_EQ(tStates, 7u);
    EXPECT_FALSE(cpuHalted);
}

struct TimingPartCase {
    const char* what;
    size_t offset;  // into the side file
    uint8_t value;
};

class TimingPartTest : public SnapshotTest, public ::testing::WithParamInterface<TimingPartCase> {};

TEST_P(TimingPartTest, AValueOutOfItsRangeIsRefused) {
    markMachine();
    markTiming();
    const MachineSnapshot snapshot = taken(false);
    Bytes side = sideOf(snapshot);
    side[GetParam().offset] = GetParam().value;
    MachineSnapshot read{};
    const char* reason = nullptr;
    ASSERT_FALSE(decode(snapshot, side, read, reason));
    EXPECT_STREQ(reason, "has a side file that is damaged");
}

// The timing part begins at 36: its header, then at 44 the count, 52 the T-states to the next
// period, 56 the flags, 57 port 0, 58 and 59 zero.
INSTANTIATE_TEST_SUITE_P(Cases, TimingPartTest,
                         ::testing::Values(TimingPartCase{"length not the part's", 40, 15},
                                           TimingPartCase{"next period beyond a period", 54, 1},
                                           TimingPartCase{"unknown flag", 56, 8},
                                           TimingPartCase{"reserved byte set", 59, 1}),
                         [](const auto& param) { return caseName(param.index, param.param.what); });

TEST_F(SnapshotTest, AStateFileOfAnotherSizeIsRefused) {
    markMachine();
    const MachineSnapshot snapshot = taken(false);
    MachineSnapshot read{};
    const char* reason = nullptr;
    EXPECT_FALSE(decodeSnapshot(reinterpret_cast<const uint8_t*>(&snapshot.state),
                                sizeof snapshot.state - 1, nullptr, 0, read, reason));
    EXPECT_STREQ(reason, "is not a calculator state file (one is exactly 32800 bytes long)");
}

TEST_F(SnapshotTest, TheFilesOnDiskLoadAsSnapshotAndAsPlainStateFile) {
    markMachine();
    const MachineSnapshot snapshot = taken(true);
    const std::string name = (folder / "slot1.bin").string();
    ASSERT_EQ(saveSnapshotFile(name.c_str(), snapshot), 1) << saveFailureReason();
    EXPECT_EQ(readFile(folder / "slot1.bin").size(), 32800u);

    MachineSnapshot read{};
    const char* reason = nullptr;
    ASSERT_TRUE(loadSnapshotFile(name.c_str(), read, reason)) << reason;
    EXPECT_TRUE(read.halted);
    EXPECT_EQ(read.pressedKey, 9);

    // The slot as a plain state file: what loadState makes of it is the snapshot's state.
    resetCore();
    resetHardware();
    ASSERT_TRUE(setStateFileName(name));
    loadState();
    EXPECT_EQ(regs.pc, 0x1234);
    EXPECT_EQ(ram[5], uint8_t(5 * 7 + 1));

    // Another program writes the state file alone: the side file no longer belongs to it.
    regs.pc = 0x4321;
    ASSERT_EQ(saveState(), 1);
    ASSERT_TRUE(loadSnapshotFile(name.c_str(), read, reason)) << reason;
    EXPECT_EQ(read.state.registerSlot.pc, 0x4321);
    EXPECT_FALSE(read.halted);
    EXPECT_EQ(read.pressedKey, 0);
}

TEST_F(SnapshotTest, MissingAndForeignFilesAreRefusedWithTheirReason) {
    MachineSnapshot read{};
    const char* reason = nullptr;
    const std::string missing = (folder / "none.bin").string();
    EXPECT_FALSE(loadSnapshotFile(missing.c_str(), read, reason));
    EXPECT_STREQ(reason, "cannot be read (it is missing, not a plain file, or not readable)");

    writeFile(folder / "rom.bin", pattern(131072, 3));
    const std::string rom = (folder / "rom.bin").string();
    EXPECT_FALSE(loadSnapshotFile(rom.c_str(), read, reason));
    EXPECT_STREQ(reason, "is not a calculator state file (one is exactly 32800 bytes long)");

    // A save never replaces what is not a state file.
    markMachine();
    EXPECT_EQ(saveSnapshotFile(rom.c_str(), taken(false)), 0);
    EXPECT_EQ(readFile(folder / "rom.bin"), pattern(131072, 3));
    EXPECT_FALSE(fs::exists(folder / "rom.bin.snapshot"));
}

}  // namespace
