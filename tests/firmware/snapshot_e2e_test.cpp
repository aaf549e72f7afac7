// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snapshots end to end: the test firmware run by abacore-headless in its deterministic mode. A
// detour (run on, then rewind back to the snapshot) or a snapshot saved to a file and loaded by
// a second run must give byte for byte the state file and LCD picture of the run without it, in
// a table of the firmware's scenarios, among them a snapshot of the sleeping processor, one
// while a key is held and the hardware timing mode's page (its clock, timer and grey shades);
// each run's last snapshot (the side file with the halt and the clock) likewise. After 30 s a
// rewind of 10 s gives the state of the run at 20 s.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/firmware/headless_run.h"

namespace fs = std::filesystem;

namespace {

struct TimedLine {
    std::string text;  // a script line without its " at T"
    uint32_t tick;
};

// A scenario: its events, the tick of the snapshot and the run's last tick. No event falls on
// the snapshot's tick.
struct SnapshotCase {
    const char* name;
    std::vector<TimedLine> events;
    uint32_t snapshotTick;  // a multiple of 5: a step of the rewind history
    uint32_t ticks;
    bool keyHeldAtSnapshot;  // by the key tracker, which a state file does not hold
    bool hardware;           // --timing hardware: the firmware's hardware page
};

void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

std::string line(const TimedLine& event, uint32_t shift = 0) {
    return event.text + " at " + std::to_string(event.tick + shift);
}

class SnapshotRuns : public ::testing::Test {
protected:
    void SetUp() override { work = freshWorkFolder(WORK_DIR); }

    struct Outcome {
        std::vector<uint8_t> state, picture, snapshot, side;
    };

    // A run from a cold start in a folder of its own below the work folder, with the state
    // saved, a snapshot taken after the last tick (the machine as it sleeps on its halt, where
    // the state file saved after the stop has run on by one instruction) and the final picture
    // written (the hardware mode's shades as a PNG); returns the bytes of each.
    Outcome runIn(const std::string& name, std::vector<std::string> script, uint32_t ticks,
                  std::vector<std::string> options = {}) {
        const fs::path folder = work / name;
        fs::create_directories(folder);
        fs::copy_file(work / "test.rom", folder / "test.rom");
        for (const auto& file : extraFiles) fs::copy_file(work / file, folder / file);
        const std::string picture = hardware ? "final.png" : "final.pbm";
        if (hardware) options.insert(options.end(), {"--timing", "hardware"});
        options.insert(options.end(),
                       {"--ticks", std::to_string(ticks), "--screenshot", picture, "--save"});
        script.push_back("save-state end.bin at " + std::to_string(ticks));
        RunnerResult result = runHeadless(folder, "state.bin", script, options);
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_EQ(result.out, "running\n") << name;
        return {readBytes(folder / "state.bin"), readBytes(folder / picture),
                readBytes(folder / "end.bin"), readBytes(folder / "end.bin.snapshot")};
    }

    void expectSame(const Outcome& actual, const Outcome& expected) const {
        EXPECT_TRUE(actual.state == expected.state) << "the state files differ";
        EXPECT_TRUE(actual.snapshot == expected.snapshot) << "the last snapshots differ";
        EXPECT_TRUE(actual.side == expected.side) << "the last snapshots' side files differ";
        if (hardware) EXPECT_TRUE(actual.picture == expected.picture) << "the pictures differ";
        else
            EXPECT_TRUE(actual.picture == expected.picture)
                << "the pictures differ\n"
                << sideBySide(actual.picture, expected.picture);
    }

    fs::path work;
    std::vector<std::string> extraFiles;  // copied from the work folder into each run's
    bool hardware = false;                // the runs in the hardware timing mode
};

class SnapshotE2e : public SnapshotRuns, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(SnapshotE2e, ADetourRewoundGivesTheRunWithoutIt) {
    const SnapshotCase& c = GetParam();
    hardware = c.hardware;
    std::vector<std::string> plain, detour;
    for (const auto& event : c.events) plain.push_back(line(event));

    // Up to the snapshot as before; then five ticks of other keys, undone by the rewind; then
    // the rest five ticks later.
    const uint32_t detourTicks = 5;
    const uint32_t s = c.snapshotTick;
    for (const auto& event : c.events)
        if (event.tick < s) detour.push_back(line(event));
    detour.insert(detour.end(),
                  {"release at " + std::to_string(s + 1), "press 7 at " + std::to_string(s + 2),
                   "release at " + std::to_string(s + 3), "press EXIT at " + std::to_string(s + 4),
                   "rewind 5 at " + std::to_string(s + detourTicks)});
    for (const auto& event : c.events)
        if (event.tick > s) detour.push_back(line(event, detourTicks));

    const Outcome expected = runIn("plain", plain, c.ticks);
    const Outcome actual = runIn("detour", detour, c.ticks + detourTicks);
    expectSame(actual, expected);
}

// A state file does not hold the key tracker: the scenarios without a key held at the snapshot.
class SnapshotFileE2e : public SnapshotE2e {};

TEST_P(SnapshotFileE2e, ASavedStateLoadedByAnotherRunGoesOnAsTheRunDid) {
    const SnapshotCase& c = GetParam();
    hardware = c.hardware;
    std::vector<std::string> plain, first, second;
    for (const auto& event : c.events) plain.push_back(line(event));
    const uint32_t s = c.snapshotTick;
    first = plain;
    first.push_back("save-state snap.bin at " + std::to_string(s));
    for (const auto& event : c.events)
        if (event.tick > s) second.push_back(event.text + " at " + std::to_string(event.tick - s));

    const Outcome expected = runIn("plain", plain, c.ticks);
    runIn("first", first, c.ticks);
    ASSERT_EQ(readBytes(work / "first" / "snap.bin").size(), 32800u)
        << "a saved state is a state file";
    fs::copy_file(work / "first" / "snap.bin", work / "snap.bin");
    fs::copy_file(work / "first" / "snap.bin.snapshot", work / "snap.bin.snapshot");
    extraFiles = {"snap.bin", "snap.bin.snapshot"};
    const Outcome actual = runIn("second", second, c.ticks - s, {"--load-state", "snap.bin"});
    expectSame(actual, expected);
}

// Asleep on the idle HALT after a click, with more keys after the snapshot.
const SnapshotCase halted{
    "Halted", {{"press ENTER", 2}, {"release", 3}, {"press 4", 7}, {"release", 8}}, 5, 12, false,
    false};
// Only the power-on sequence before the snapshot, a click after it.
const SnapshotCase clickAfter{"ClickAfter", {{"press ENTER", 8}, {"release", 9}}, 5, 11, false,
                              false};
// The up arrow held across the snapshot, repeating after it, let go later.
const SnapshotCase keyHeld{"KeyHeld", {{"press up", 1}, {"release", 21}}, 10, 24, true, false};
// The LCD switched off before the snapshot and on again by the ON key after it.
const SnapshotCase lcdOffThenOn{
    "LcdOffThenOn",
    {{"press EXIT", 2}, {"release", 3}, {"press ON", 7}, {"release", 8}},
    5,
    11,
    false,
    false};
// The hardware page: the timer's interrupts, the three pictures flipped for the grey shades, the
// contrast raised before the snapshot and lowered after it.
const SnapshotCase hardwarePage{"HardwarePage",
                                {{"press up", 2},
                                 {"release", 3},
                                 {"press up", 6},
                                 {"release", 7},
                                 {"press down", 12},
                                 {"release", 13}},
                                10,
                                16,
                                false,
                                true};
// The up key held across the snapshot in the hardware page, its keypad read at every tick.
const SnapshotCase hardwareKeyHeld{
    "HardwareKeyHeld", {{"press up", 7}, {"release", 13}}, 10, 16, true, true};

INSTANTIATE_TEST_SUITE_P(Scenarios, SnapshotE2e,
                         ::testing::Values(halted, clickAfter, keyHeld, lcdOffThenOn, hardwarePage,
                                           hardwareKeyHeld),
                         [](const auto& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Scenarios, SnapshotFileE2e,
                         ::testing::Values(halted, clickAfter, lcdOffThenOn, hardwarePage),
                         [](const auto& param) { return std::string(param.param.name); });

// Keys every 20 ticks for 30 s; the rewind at 30 s by 10 s gives the run that ended at 20 s.
// In the hardware mode the keys are up and down (the contrast), and the firmware counts the
// timer's interrupts: the count, the T-states and the timer's phase go back too.
class RewindE2e : public SnapshotRuns, public ::testing::WithParamInterface<bool> {};

TEST_P(RewindE2e, TenSecondsBackAfterThirtyIsTheStateAtTwenty) {
    hardware = GetParam();
    std::vector<std::string> twenty, thirty;
    for (uint32_t t = 3; t < 600; t += 20) {
        const std::string key =
            hardware ? (t / 20 % 3 ? "up" : "down") : std::to_string(t / 20 % 10);
        thirty.push_back("press " + key + " at " + std::to_string(t));
        thirty.push_back("release at " + std::to_string(t + 2));
        if (t + 2 < 400) twenty.insert(twenty.end(), thirty.end() - 2, thirty.end());
    }
    thirty.push_back("rewind 200 at 600");
    const Outcome expected = runIn("twenty", twenty, 400);
    const Outcome actual = runIn("thirty", thirty, 600);
    expectSame(actual, expected);
    // The hardware page's count of timer interrupts (a word at 72), else the keys' (at 0).
    const size_t counted = hardware ? 72 : 0;
    EXPECT_NE(expected.state[counted] | expected.state[counted + 1], 0)
        << "the firmware counted its interrupts";
}

INSTANTIATE_TEST_SUITE_P(Modes, RewindE2e, ::testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "Hardware" : "KeyEvents");
});

class RefusalE2e : public SnapshotRuns {};

TEST_F(RefusalE2e, BadStatesAndRewindsAreRefusedWithTheReason) {
    std::ofstream(work / "short.bin", std::ios::binary) << std::string(100, '\1');
    RunnerResult result = runHeadless(work, "state.bin", {}, {"--load-state", "short.bin"});
    EXPECT_EQ(result.exitCode, 8);
    EXPECT_NE(result.err.find("\"short.bin\" is not a calculator state file"), std::string::npos)
        << result.err;

    // A load forgets the history: nothing to go back to five ticks later.
    result = runHeadless(work, "state.bin",
                         {"save-state s.bin at 10", "load-state s.bin at 20", "rewind 5 at 25"},
                         {"--ticks", "30"});
    EXPECT_EQ(result.exitCode, 8) << result.err;
    EXPECT_NE(result.err.find("cannot rewind 5 ticks at tick 25"), std::string::npos) << result.err;
}

}  // namespace
