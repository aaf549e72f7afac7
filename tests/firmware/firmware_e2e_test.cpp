// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end: the test firmware run by abacore-headless in its deterministic mode with key
// scripts. Each case compares the LCD picture with a PBM fixture in fixtures/ and checks the
// bytes of the saved state file that matter: registers, port latches and the firmware's
// counters (its variables at the start of RAM, see abacore_test.inc).
//
// ABACORE_UPDATE_FIXTURES=1 writes the pictures into fixtures/ instead of comparing them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/firmware/headless_run.h"

namespace fs = std::filesystem;

namespace {

// State file offsets: RAM first, then the register block, then the six port latches.
constexpr size_t stateSize = 32800;
constexpr size_t offsetPc = 0x800C;
constexpr size_t offsetSp = 0x800E;
constexpr size_t offsetInterruptByte = 0x8018;
constexpr size_t offsetRomPage = 0x801D;
constexpr size_t offsetKeyRowMask = 0x801E;
constexpr size_t offsetPort3 = 0x801F;

// The firmware's variables (RAM offset = Z80 address - 0x8000).
constexpr size_t varInterrupts = 0;
constexpr size_t varLastKey = 2;
constexpr size_t varArrows = 3;
constexpr size_t varOnReads = 5;
constexpr size_t varPages = 7;
constexpr size_t varOnSeen = 8;

constexpr uint16_t idleResumePc = 0x0073;    // after the NOP that follows the idle HALT
constexpr uint16_t coldStartOnReads = 2433;  // 2432 reads with ON held, one without

uint16_t word(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

class FirmwareE2e : public ::testing::Test {
protected:
    void SetUp() override { work = freshWorkFolder(WORK_DIR); }

    // Runs the runner in the work folder with the test ROM, the state file `state` (a name in
    // the work folder) and the key script.
    RunnerResult run(const std::string& state, const std::vector<std::string>& script,
                     const std::vector<std::string>& options) {
        return runHeadless(work, state, script, options);
    }

    // Compares a picture the runner wrote with fixtures/<fixture>, or stores it there.
    void expectPicture(const std::string& written, const std::string& fixture) {
        ::expectPicture(work, written, fixture);
    }

    fs::path work;
};

// What a case expects of the firmware's counters and the LCD latch at the end of the run.
struct Counters {
    uint16_t interrupts;
    uint8_t lastKey;
    uint16_t arrows;
    uint8_t onSeen;
    uint8_t port3;
};

// The saved state of the firmware asleep in its idle loop after a cold start.
void expectIdleState(const std::vector<uint8_t>& state, const Counters& expected) {
    ASSERT_EQ(state.size(), stateSize);
    EXPECT_EQ(word(state, offsetPc), idleResumePc);
    EXPECT_EQ(word(state, offsetSp), 0xF000);
    EXPECT_EQ(state[offsetInterruptByte], 0x03) << "IFF1 set, interrupt mode 1";
    EXPECT_EQ(state[offsetRomPage], 0x01) << "the page is restored after each far call";
    EXPECT_EQ(state[offsetKeyRowMask], 0xFF) << "the scan leaves no row selected";
    EXPECT_EQ(state[offsetPort3], expected.port3);
    EXPECT_EQ(word(state, varOnReads), coldStartOnReads);
    EXPECT_EQ(state[varPages], 0xFE) << "pages 1-7 seen through the paging window";
    EXPECT_EQ(word(state, varInterrupts), expected.interrupts);
    EXPECT_EQ(state[varLastKey], expected.lastKey);
    EXPECT_EQ(word(state, varArrows), expected.arrows);
    EXPECT_EQ(state[varOnSeen], expected.onSeen);
}

struct PictureCase {
    const char* name;
    std::vector<std::string> script;
    int ticks;
    // Pictures: the final one first ("final.pbm"), then any the script takes.
    std::vector<std::pair<std::string, std::string>> pictures;  // written file, fixture
    Counters counters;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class FirmwareCase : public FirmwareE2e, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(FirmwareCase, PictureAndSavedState) {
    const PictureCase& c = GetParam();
    RunnerResult result =
        run("state.bin", c.script,
            {"--ticks", std::to_string(c.ticks), "--screenshot", "final.pbm", "--save"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "running\n");
    for (const auto& [written, fixture] : c.pictures) expectPicture(written, fixture);
    expectIdleState(readBytes(work / "state.bin"), c.counters);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FirmwareCase,
    ::testing::Values(
        // Cold start alone: the power-on sequence has run and the firmware sleeps.
        PictureCase{"PowerOn", {}, 3, {{"final.pbm", "power_on.pbm"}}, {0, 0, 0, 0, 0x0B}},
        // A click on ENTER is delivered once, on the next tick: KEY 9, INT 1.
        PictureCase{"ClickEnter",
                    {"press ENTER at 2", "release at 3"},
                    5,
                    {{"final.pbm", "click_enter.pbm"}},
                    {1, 9, 0, 0, 0x0B}},
        // The up arrow held for 20 ticks: delivered on the first, then seven ticks with no
        // key, then on every tick. The timeline after tick 16 shows exactly that pattern.
        PictureCase{"HeldUpArrow",
                    {"press up at 1", "screenshot tick8.pbm at 8", "screenshot tick9.pbm at 9",
                     "screenshot tick16.pbm at 16", "release at 21"},
                    24,
                    {{"final.pbm", "up_held_final.pbm"},
                     {"tick8.pbm", "up_held_tick8.pbm"},
                     {"tick9.pbm", "up_held_tick9.pbm"},
                     {"tick16.pbm", "up_held_tick16.pbm"}},
                    {20, 4, 13, 0, 0x0B}},
        // EXIT switches the LCD off: the picture is blank and the latch has bit 3 clear.
        PictureCase{"ExitSwitchesLcdOff",
                    {"press EXIT at 2", "release at 3"},
                    4,
                    {{"final.pbm", "lcd_off.pbm"}},
                    {1, 55, 0, 0, 0x03}},
        // With the LCD off ENTER is not delivered; ON brings eight interrupts (ON down on the
        // first) and the LCD back with the picture it had, updated.
        PictureCase{"OnSwitchesLcdBackOn",
                    {"press EXIT at 2", "release at 3", "press ENTER at 4", "release at 5",
                     "press ON at 6", "release at 7"},
                    9,
                    {{"final.pbm", "lcd_on_again.pbm"}},
                    {9, 41, 0, 1, 0x0B}}),
    [](const auto& param) { return std::string(param.param.name); });

// A tap shorter than a tick (pressed and released before the same tick) reaches the firmware
// once, an arrow and DEL as any other key: one interrupt with the key's code.
TEST_F(FirmwareE2e, ATapWithinOneTickIsDeliveredOnce) {
    const struct {
        const char* key;
        uint8_t code;
        uint16_t arrows;
    } taps[] = {{"up", 4, 1}, {"left", 2, 1}, {"DEL", 32, 0}, {"ENTER", 9, 0}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.key);
        const std::string press = std::string("press ") + tap.key + " at 2";
        RunnerResult result = run("tap.bin", {press, "release at 2"}, {"--ticks", "5", "--save"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        expectIdleState(readBytes(work / "tap.bin"), {1, tap.code, tap.arrows, 0, 0x0B});
        fs::remove(work / "tap.bin");
    }
}

// Run 1 starts cold and saves; run 2 resumes from that file: no power-on sequence (it would
// wait for an ON key that a warm start never reports), and the counters go on.
TEST_F(FirmwareE2e, WarmStartResumesFromTheSavedState) {
    RunnerResult first =
        run("state.bin", {"press ENTER at 2", "release at 3"}, {"--ticks", "4", "--save"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    expectIdleState(readBytes(work / "state.bin"), {1, 9, 0, 0, 0x0B});

    RunnerResult second = run("state.bin", {"press 2 at 2", "release at 3"},
                              {"--ticks", "4", "--save", "--screenshot", "final.pbm"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "running\n");
    expectPicture("final.pbm", "warm_resume.pbm");
    expectIdleState(readBytes(work / "state.bin"), {2, 26, 0, 0, 0x0B});

    // The same script from a cold start counts from zero.
    RunnerResult cold =
        run("cold.bin", {"press 2 at 2", "release at 3"}, {"--ticks", "4", "--save"});
    ASSERT_EQ(cold.exitCode, 0) << cold.err;
    expectIdleState(readBytes(work / "cold.bin"), {1, 26, 0, 0, 0x0B});
}

// --gif records the run: decoded by ImageMagick, its frames are the LCD pictures in the order
// the screenshots of every tick saw them, each shown for the ticks it lasted (5/100 s a tick;
// the last until the run's last tick, at least one), looping; two runs give the same bytes.
TEST_F(FirmwareE2e, GifRecordsEveryChangeOfTheRun) {
    constexpr int ticks = 30;
    std::vector<std::string> script = {"press ENTER at 2", "release at 3",     "press up at 5",
                                       "release at 16",    "press EXIT at 20", "release at 21",
                                       "press ON at 24",   "release at 25"};
    auto shotName = [](int tick) {
        std::ostringstream name;
        name << "t" << tick << ".pbm";
        return name.str();
    };
    for (int tick = 0; tick <= ticks; ++tick) {
        std::ostringstream line;
        line << "screenshot " << shotName(tick) << " at " << tick;
        script.push_back(line.str());
    }
    std::vector<uint8_t> gifs[2];
    for (auto& gif : gifs) {
        fs::remove(work / "run.gif");
        RunnerResult result =
            run("state.bin", script,
                {"--ticks", std::to_string(ticks), "--gif", "run.gif", "--scale", "2"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        gif = readBytes(work / "run.gif");
        ASSERT_FALSE(gif.empty());
        fs::remove(work / "state.bin");
    }
    EXPECT_TRUE(gifs[0] == gifs[1]) << "two deterministic runs gave different recordings";

    // The screenshots as runs of equal pictures.
    std::vector<std::vector<std::string>> pictures;
    std::vector<int> lengths;
    for (int tick = 0; tick <= ticks; ++tick) {
        std::vector<std::string> rows = lcdRows(readBytes(work / shotName(tick)));
        ASSERT_EQ(rows.size(), 64u) << tick;
        if (!pictures.empty() && pictures.back() == rows) {
            ++lengths.back();
        } else {
            pictures.push_back(rows);
            lengths.push_back(1);
        }
    }
    ASSERT_GE(pictures.size(), 8u) << "the script changes the screen more often than that";
    std::ostringstream expectedDelays;
    for (size_t i = 0; i < lengths.size(); ++i)
        expectedDelays << (i + 1 < lengths.size() ? lengths[i] : std::max(1, lengths[i] - 1)) * 5
                       << " ";

    const fs::path decoded = work / "decoded";
    fs::create_directories(decoded);
    auto imageMagick = [&](const std::string& command) {
        return std::system(("cd " + quoted(work.string()) + " && timeout 60 " + command).c_str());
    };
    ASSERT_EQ(imageMagick("identify -format '%T ' run.gif >delays.txt"), 0);
    EXPECT_EQ(readText(work / "delays.txt"), expectedDelays.str());
    ASSERT_EQ(imageMagick("identify -verbose run.gif | grep -c 'Iterations: 0' >loops.txt"), 0);
    EXPECT_EQ(readText(work / "loops.txt"), std::to_string(pictures.size()) + "\n")
        << "not looping";
    ASSERT_EQ(imageMagick("convert run.gif -coalesce decoded/frame-%d.pbm"), 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::vector<uint8_t> frame =
            readBytes(decoded / ("frame-" + std::to_string(i) + ".pbm"));
        ASSERT_FALSE(frame.empty()) << "frame " << i << " is missing";
        EXPECT_TRUE(lcdRows(frame) == pictures[i]) << "frame " << i;
    }
    EXPECT_FALSE(fs::exists(decoded / ("frame-" + std::to_string(pictures.size()) + ".pbm")))
        << "frames to spare";
}

// F5 makes the firmware execute ED 00 at 0x2000: the run ends with the report and exit code 1,
// and the state file is not written, neither created nor replaced.
TEST_F(FirmwareE2e, IllegalOpcodeIsReportedAndNothingIsSaved) {
    RunnerResult fresh =
        run("state.bin", {"press F5 at 2", "release at 3"}, {"--ticks", "5", "--save"});
    EXPECT_EQ(fresh.exitCode, 1) << fresh.err;
    EXPECT_EQ(fresh.out, "Illegal Z80 opcode at PC 0x2002\n");
    EXPECT_FALSE(fs::exists(work / "state.bin"));

    RunnerResult saved = run("state.bin", {}, {"--ticks", "2", "--save"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    std::vector<uint8_t> before = readBytes(work / "state.bin");
    RunnerResult resumed =
        run("state.bin", {"press F5 at 2", "release at 3"}, {"--ticks", "5", "--save"});
    EXPECT_EQ(resumed.exitCode, 1) << resumed.err;
    EXPECT_EQ(resumed.out, "Illegal Z80 opcode at PC 0x2002\n");
    EXPECT_TRUE(readBytes(work / "state.bin") == before) << "the state file was changed";
}

}  // namespace
