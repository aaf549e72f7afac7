// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window thread's side of the control protocol with a host that only records: the timer's
// decisions, the stop, the machine start and the close decisions.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/memory.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/close_decision.h"
#include "frontend/session/closing.h"
#include "hardware/file_host.h"
#include "tests/frontend/fake_host.h"
#include "tests/temporary_folder.h"
#include "tests/test_names.h"

namespace {

using ControlTest = FrontEndTest;

// Drives the window thread's functions against a fake host and checks the control word, the thread
// handle and the host calls they leave behind. The timer and stop tests need no files; the tests
// built on FileTest start the machine and save its state in a temporary folder, so ROM checks,
// state loading and save errors run on real files. No emulation thread runs: a token stands for
// its handle, and fake.threadEnds decides whether a wait for it succeeds. All of this state is
// global, so each test relies on the fixture's SetUp to begin from known values.
struct TimerCase {
    bool keyActive;
    int32_t wordBefore;
    int32_t wordAfter;
    bool woken;
};

// FrontEndTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TimerTest : public FrontEndTest, public ::testing::WithParamInterface<TimerCase> {};

// Serves the test names only, so a control word without a case here merely reads "other".
const char* controlName(int32_t word) {
    switch (word) {
    case ControlNone: return "none";
    case ControlHalt: return "halt";
    case ControlInterrupt: return "interrupt";
    case ControlRepaint: return "repaint";
    case ControlStop: return "stop";
    case ControlIllegalOpcode: return "illegal opcode";
    default: return "other";
    }
}

// One tick must also publish the key: pressedKey becomes 9 while ENTER is held and stays 0
// otherwise. A wake is expected exactly when the tick changed the control word, since an unchanged
// word gives the thread nothing new to see.
TEST_P(TimerTest, InterruptsForAKeyLeavesAHaltAloneElseRepaints) {
    const TimerCase& c = GetParam();
    if (c.keyActive) pressKey("ENTER");
    controlWord = c.wordBefore;
    onTimer();
    EXPECT_EQ(controlWord.load(), c.wordAfter);
    EXPECT_EQ(fake.wakes.size(), c.woken ? 1u : 0u);
    EXPECT_EQ(pressedKey.load(), c.keyActive ? 9 : 0);
}

// A held key overrides even a halt. Without a key, only an idle word becomes a repaint; a pending
// interrupt, stop or illegal opcode has to survive the tick, or the request would be lost before
// it is acted on.
INSTANTIATE_TEST_SUITE_P(
    Ticks, TimerTest,
    ::testing::Values(TimerCase{true, ControlNone, ControlInterrupt, true},
                      TimerCase{true, ControlHalt, ControlInterrupt, true},
                      TimerCase{false, ControlHalt, ControlHalt, false},
                      TimerCase{false, ControlNone, ControlRepaint, true},
                      TimerCase{false, ControlRepaint, ControlRepaint, false},
                      TimerCase{false, ControlInterrupt, ControlInterrupt, false},
                      TimerCase{false, ControlStop, ControlStop, false},
                      TimerCase{false, ControlIllegalOpcode, ControlIllegalOpcode, false}),
    [](const ::testing::TestParamInfo<TimerCase>& c) {
        return caseName(c.index, std::string(c.param.keyActive ? "key " : "no key ") +
                                     controlName(c.param.wordBefore));
    });

// What a test leaves behind does not reach the next one: the fixture's resets (resetCore,
// resetHardware, resetFrontEnd) bring back every piece of the machine's and the front end's
// state, the cold start of a missing state file and an open close sequence included.
int boxesShown = 0;

TEST_F(ControlTest, TheNextTestStartsFromAFreshMachine) {
    installFileHost(posixFileHost());
    // The folder does not exist, so loadState finds no file and takes the cold-start path, which
    // the assertion below confirms before the reset is tested.
    ASSERT_TRUE(setStateFileName("/nonexistent-folder/state.bin"));
    loadState();
    ASSERT_TRUE(coldStart);
    EXPECT_EQ(portIn(3), 0x01);  // the cold start's ON reads are counted
    pressKey("up");
    ASSERT_TRUE(keyTracker.isActive());
    const LinkCableEnd cable{[](uint8_t) {}, [](uint8_t) { return uint8_t(0); }};
    attachLinkCable(&cable);
    controlWord = ControlHalt;
    regs.pc = 0x1234;
    emulationThread = &fakeThreadToken;
    runResult = ControlIllegalOpcode;
    boxesShown = 0;
    // These boxes only count and never answer. The close sequence therefore stays open after
    // closeRequested, which is the state that the reset has to clear.
    installCloseHost({[] { ++boxesShown; }, [](CloseError, const char*) { ++boxesShown; }, [] {}});
    closeRequested();  // the illegal-opcode box stays open
    ASSERT_TRUE(closeInProgress());

    // Called by hand in the middle of the test, this plays the part of the next test's set-up.
    // Everything dirtied above must read as fresh from here on.
    SetUp();
    EXPECT_FALSE(coldStart);
    EXPECT_EQ(onPressCount, 0);
    EXPECT_EQ(pressedKey.load(), 0);
    EXPECT_FALSE(linkCableAttached());
    EXPECT_STREQ(stateFileName(), defaultStateFileName);
    EXPECT_EQ(controlWord.load(), ControlNone);
    EXPECT_EQ(regs.pc, 0);
    EXPECT_FALSE(keyTracker.isActive());
    EXPECT_FALSE(keyTracker.buttonHeld());
    EXPECT_EQ(emulationThread, nullptr);
    EXPECT_EQ(runResult.load(), 0);
    EXPECT_FALSE(romFailed);
    EXPECT_FALSE(closeInProgress());
    // The close sequence has no host's boxes any more: a close asks nobody.
    runResult = ControlIllegalOpcode;
    closeRequested();
    // The 1 is the box opened before SetUp; had the old host survived the reset, the second close
    // would have made it 2.
    EXPECT_EQ(boxesShown, 1);
    EXPECT_FALSE(closeInProgress());
}

// A false result has two meanings: there was no thread, as here, or the thread had to be
// terminated, as in the test further down.
TEST_F(ControlTest, StopWithoutAThreadReportsFalseAndPostsNothing) {
    EXPECT_FALSE(stopEmulation());
    EXPECT_TRUE(fake.waits.empty());
    EXPECT_TRUE(fake.wakes.empty());
}

TEST_F(ControlTest, StopPostsTheRequestAndWaitsBoundedly) {
    emulationThread = &fakeThreadToken;
    EXPECT_TRUE(stopEmulation());
    EXPECT_EQ(fake.wakes, (std::vector<Wake>{{ControlStop, 0}}));
    // The wait is in milliseconds: 4000 is the "4 seconds" that the close sequence's error text
    // speaks of.
    EXPECT_EQ(fake.waits, std::vector<uint32_t>{4000});
    EXPECT_EQ(fake.terminated, 0);
    EXPECT_EQ(fake.released, 1);
    EXPECT_EQ(emulationThread, nullptr);
}

// Even after a forced end the handle is released once and cleared, so a later start finds no stale
// thread. The false result tells the caller that the thread did not end by itself.
TEST_F(ControlTest, AThreadThatDoesNotStopIsTerminatedAndTheStopReportsFalse) {
    emulationThread = &fakeThreadToken;
    fake.threadEnds = false;
    EXPECT_FALSE(stopEmulation());
    EXPECT_EQ(fake.terminated, 1);
    EXPECT_EQ(fake.released, 1);
    EXPECT_EQ(emulationThread, nullptr);
}

// Machine start and saving work on real files in a folder of the test's own, through the POSIX
// file calls.
class FileTest : public FrontEndTest {
protected:
    void SetUp() override {
        // The base set-up comes first because its resets restore the default file names; names set
        // before it would be lost.
        FrontEndTest::SetUp();
        installFileHost(posixFileHost());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(scratch.create("abacore-frontend"));
        folder = scratch.path();
        EXPECT_TRUE(setRomFileName((folder / "rom.bin").c_str()));
        EXPECT_TRUE(setStateFileName((folder / "state.bin").c_str()));
    }

    // Builds a blank image of 0x20000 (131072) bytes with the version mark at 0x328A. The mark
    // must have exactly four characters: replace swaps four bytes for the whole string, so five
    // would make the image 131073 bytes long.
    void writeRom(const char* mark) {
        std::string image(0x20000, '\0');
        image.replace(0x328A, 4, mark);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anyone loads it.
        std::ofstream(romFileName(), std::ios::binary) << image;
    }

    TemporaryFolder scratch;
    std::filesystem::path folder;
};

// SetUp names rom.bin but does not create it. startMachine still returns true, as a ROM problem is
// told through the message and romFailed; false is kept for a thread that could not be created.
TEST_F(FileTest, AMissingRomIsReportedAndStartsNoThread) {
    const char* message = "unset";
    EXPECT_TRUE(startMachine(message));
    EXPECT_STREQ(message, "Loading romfile failed.");
    EXPECT_TRUE(romFailed);
    EXPECT_EQ(fake.started, 0);
    EXPECT_EQ(closeStep(), CloseStep::Destroy);
}

TEST_F(FileTest, ARomOfAnotherVersionIsReportedAndStartsNoThread) {
    // The mark differs from the accepted "10.0" in its last character only, so a comparison of the
    // major version alone would not pass.
    writeRom("10.1");
    const char* message = nullptr;
    EXPECT_TRUE(startMachine(message));
    EXPECT_STREQ(message, "Wrong ROM version. Version 10.0 needed.");
    EXPECT_TRUE(romFailed);
    EXPECT_EQ(fake.started, 0);
}

TEST_F(FileTest, AGoodRomLoadsTheStateAndStartsTheThread) {
    writeRom("10.0");
    // Starting from "unset" shows that success really stores a null message and does not just
    // leave the variable alone.
    const char* message = "unset";
    EXPECT_TRUE(startMachine(message));
    EXPECT_EQ(message, nullptr);
    EXPECT_FALSE(romFailed);
    EXPECT_EQ(fake.started, 1);
    EXPECT_EQ(emulationThread, &fakeThreadToken);
    EXPECT_EQ(regs.sp, 0xF000);  // no state file: cold reset
    EXPECT_EQ(closeStep(), CloseStep::AskToSave);
}

// A start afresh while the program runs: the state file is not read, and what the previous
// machine left in RAM, the registers and the ON key's count is gone.
TEST_F(FileTest, AColdStartIgnoresTheStateFileAndClearsTheMachine) {
    writeRom("10.0");
    // The braces zero every field that is not set below, so the file holds just these few
    // recognisable values.
    StateFile saved{};
    saved.ram[0] = 0x5A;
    saved.registerSlot.pc = 0x1234;
    saved.latches.port3Latch = 0x0B;
    std::ofstream(stateFileName(), std::ios::binary)
        .write(reinterpret_cast<const char*>(&saved), sizeof saved);
    // Each value set from here on differs from what a cold start must leave, so none of the checks
    // can pass by accident.
    ram[1] = 0x77;
    regs.a = 0x42;
    onPressCount = 99;
    coldStart = false;
    romFailed = true;  // an earlier start found no usable ROM
    const char* message = "unset";
    EXPECT_TRUE(startLoadedMachine(loadRom(), StartState::Cold, message));
    EXPECT_EQ(message, nullptr);
    EXPECT_FALSE(romFailed);
    EXPECT_EQ(fake.started, 1);
    // The two bytes test different things: ram[0] would be 0x5A if the file had been read, and
    // ram[1] would be 0x77 if the old memory had been kept.
    EXPECT_EQ(ram[0], 0);
    EXPECT_EQ(ram[1], 0);
    EXPECT_EQ(regs.pc, 0);
    EXPECT_EQ(regs.a, 0);
    EXPECT_EQ(regs.sp, 0xF000);
    EXPECT_TRUE(coldStart);
    EXPECT_EQ(onPressCount, 0);
    EXPECT_EQ(portLatches().romPage, 1);

    // The cold start left a thread handle behind, so it is stopped before the machine is started
    // again. The second start then loads the same file, which proves that it was readable and that
    // the cold start passed over it by choice.
    stopEmulation();
    EXPECT_TRUE(startLoadedMachine(loadRom(), StartState::FromStateFile, message));
    EXPECT_EQ(ram[0], 0x5A);
    EXPECT_EQ(regs.pc, 0x1234);
}

TEST_F(FileTest, ACarriedImageLoadsAsAFileWouldAndAShortOneIsRefused) {
    std::string image(0x20000, '\0');
    image.replace(0x328A, 4, "10.0");
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    // One byte short, 131071, gives -1; the full size with the right mark gives 1; the full size
    // with mark "9.00" gives -2.
    EXPECT_EQ(loadRomImage(bytes, image.size() - 1), -1);
    EXPECT_EQ(loadRomImage(bytes, image.size()), 1);
    EXPECT_EQ(romImage[0x0141], 0x39);  // patched as loadRom patches
    image.replace(0x328A, 4, "9.00");
    EXPECT_EQ(loadRomImage(bytes, image.size()), -2);
    const char* message = nullptr;
    // The result code alone picks the message, so a carried image fails with the same words as a
    // ROM file.
    EXPECT_TRUE(startLoadedMachine(-2, StartState::Cold, message));
    EXPECT_STREQ(message, "Wrong ROM version. Version 10.0 needed.");
    EXPECT_TRUE(romFailed);
    EXPECT_EQ(fake.started, 0);
}

// The ROM is good, so the start gets as far as creating the thread. That failure shows in the
// return value alone and the message stays null.
TEST_F(FileTest, AThreadThatCannotBeCreatedFailsTheStart) {
    writeRom("10.0");
    FrontEndHost host = fakeHost();
    host.startThread = []() -> HostThread { return nullptr; };
    installFrontEndHost(host);
    const char* message = "unset";
    EXPECT_FALSE(startMachine(message));
    EXPECT_EQ(message, nullptr);
}

// One row of the prompt table: the answer and the two conditions under which it is acted on,
// followed by everything that must hold afterwards.
struct PromptCase {
    PromptAnswer answer;
    bool stopEnds;  // the thread ends within the stop's wait
    bool savable;   // the state file can be written
    PromptOutcome outcome;
    bool stopped;   // the emulation thread was asked to stop
    bool saved;     // the state file exists afterwards
    int restarted;  // new emulation threads
};

class PromptTest : public FileTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, ActsOnTheAnswer) {
    const PromptCase& c = GetParam();
    if (!c.savable) {
        // The folder "none" is never created, so writing the state file has to fail.
        EXPECT_TRUE(setStateFileName((folder / "none" / "state.bin").c_str()));
    }
    emulationThread = &fakeThreadToken;
    fake.threadEnds = c.stopEnds;
    EXPECT_EQ(answerSavePrompt(c.answer), c.outcome);
    // The stop is recognised by its wait on the host, so an empty list means that the thread was
    // never asked to stop.
    EXPECT_EQ(!fake.waits.empty(), c.stopped);
    EXPECT_EQ(std::filesystem::exists(stateFileName()), c.saved);
    EXPECT_EQ(fake.started, c.restarted);
    // A handle remains in three cases: Cancel never touched the thread, a stop that timed out
    // keeps it, and a failed save puts a new one in its place.
    EXPECT_EQ(emulationThread != nullptr, c.outcome == PromptOutcome::KeepRunning ||
                                              c.outcome == PromptOutcome::StopFailed ||
                                              c.restarted > 0);
}

// The same stuck thread ends differently by answer: Yes gives StopFailed and keeps it, because its
// state was not saved, while No still gives Destroy. A failed save has already stopped the thread,
// hence the one restart in that row.
INSTANTIATE_TEST_SUITE_P(
    Answers, PromptTest,
    ::testing::Values(
        PromptCase{PromptAnswer::Yes, true, true, PromptOutcome::Destroy, true, true, 0},
        PromptCase{PromptAnswer::Yes, false, true, PromptOutcome::StopFailed, true, false, 0},
        PromptCase{PromptAnswer::Yes, true, false, PromptOutcome::SaveFailed, true, false, 1},
        PromptCase{PromptAnswer::No, true, true, PromptOutcome::Destroy, true, false, 0},
        PromptCase{PromptAnswer::No, false, true, PromptOutcome::Destroy, true, false, 0},
        PromptCase{PromptAnswer::Cancel, true, true, PromptOutcome::KeepRunning, false, false, 0}),
    [](const ::testing::TestParamInfo<PromptCase>& c) {
        const char* answer = c.param.answer == PromptAnswer::Yes  ? "Yes"
                             : c.param.answer == PromptAnswer::No ? "No"
                                                                  : "Cancel";
        return caseName(c.index, std::string(answer) + (c.param.stopEnds ? "" : " thread runs on") +
                                     (c.param.savable ? "" : " not savable"));
    });

// With both failures set, the illegal opcode must win, or the close would go ahead without
// reporting it. The thread has already ended by then, so its handle is just released and no stop
// request is posted.
TEST_F(ControlTest, AnIllegalOpcodeComesFirstAndItsThreadIsForgottenWithoutAStop) {
    runResult = ControlIllegalOpcode;
    romFailed = true;
    EXPECT_EQ(closeStep(), CloseStep::ReportIllegalOpcode);
    emulationThread = &fakeThreadToken;
    forgetEndedThread();
    EXPECT_EQ(emulationThread, nullptr);
    EXPECT_EQ(fake.released, 1);
    EXPECT_TRUE(fake.wakes.empty());
}

// A failure the file calls cannot explain gives the general text.
TEST_F(ControlTest, SaveFailedMessageNamesTheFile) {
    EXPECT_TRUE(setStateFileName("calc.bin"));
    FileHost host = posixFileHost();
    // Only this call is replaced; it reports an error without a specific cause, so the message
    // ends after the file name.
    host.inspect = [](const char*, PathFacts&) { return FileError::Other; };
    installFileHost(host);
    ASSERT_EQ(saveState(), 0);
    char text[saveFailedMessageCapacity];
    formatSaveFailedMessage(text);
    EXPECT_STREQ(text, "The calculator state could not be saved to calc.bin.");
}

TEST_F(FileTest, SaveFailedMessageGivesTheReason) {
    writeRom("10.0");
    // Pointing the state file at the ROM gives a file of 131072 bytes where 32800 are expected,
    // which saving refuses to overwrite.
    EXPECT_TRUE(setStateFileName(romFileName()));
    ASSERT_EQ(saveState(), 0);
    char text[saveFailedMessageCapacity];
    // The formatter receives nothing but the buffer, so the name and reason come from what the
    // last saveState left behind; it has to be called after the failed save and before another
    // one.
    formatSaveFailedMessage(text);
    const std::string name = romFileName();
    EXPECT_EQ(text, "The calculator state could not be saved to " + name + ": " + name +
                        " is not a calculator state file; it was left as it is (it has 131072 "
                        "bytes; a state file has 32800).");

    // A second failure of another kind, written into the same buffer, shows that the earlier
    // reason does not linger.
    EXPECT_TRUE(setStateFileName((folder / "no" / "s.bin").c_str()));
    ASSERT_EQ(saveState(), 0);
    formatSaveFailedMessage(text);
    EXPECT_EQ(text, "The calculator state could not be saved to " + std::string(stateFileName()) +
                        ": its folder does not exist.");
}

}  // namespace
