// Snapshots of the machine on their own (no thread): taking and putting back every part, the
// side file's layout, the refusals of damaged, foreign and newer side files with the machine
// untouched, and the two files on disk (the state file alone loads as the plain loader reads
// it, a side file left over from another state is not used).
#include "hardware/snapshot.h"

#include "core/registers.h"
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
        uint8_t side[snapshotSideSize];
        encodeSnapshotSide(snapshot, side);
        return Bytes(side, side + sizeof side);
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
    ASSERT_EQ(side.size(), snapshotSideSize);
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
