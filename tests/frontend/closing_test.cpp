// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The close sequence with a recording host, answered both inside the host's calls (as the
// Windows program's modal boxes do) and later (as a host with non-modal dialogs does).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/posix/posix_files.h"
#include "frontend/session/closing.h"
#include "hardware/file_host.h"
#include "tests/frontend/fake_host.h"
#include "tests/temporary_folder.h"

namespace {

struct Shown {
    std::vector<std::string> boxes;  // "prompt", or "<kind>: <text>"
    int closes = 0;
    bool modal = true;
    PromptAnswer answer = PromptAnswer::Yes;  // what a modal prompt answers
};
Shown shown;

CloseHost recordingHost() {
    return {
        [] {
            shown.boxes.push_back("prompt");
            if (shown.modal) savePromptAnswered(shown.answer);
        },
        [](CloseError kind, const char* text) {
            shown.boxes.push_back(
                std::string(kind == CloseError::IllegalOpcode ? "illegal: " : "failed: ") + text);
            if (shown.modal) errorBoxClosed();
        },
        [] { ++shown.closes; },
    };
}

struct ClosingBase : FrontEndTest {
    void start(bool modal) {
        shown = {};
        shown.modal = modal;
        installCloseHost(recordingHost());
        installFileHost(posixFileHost());
        ASSERT_TRUE(scratch.create("abacore-closing"));
        folder = scratch.path();
        EXPECT_TRUE(setStateFileName((folder / "state.bin").c_str()));
        emulationThread = &fakeThreadToken;
    }

    // A modal host has answered already; a non-modal one answers now.
    void answer(PromptAnswer a) {
        if (!shown.modal) savePromptAnswered(a);
    }
    void dismiss() {
        if (!shown.modal) errorBoxClosed();
    }
    bool saved() const { return std::filesystem::exists(stateFileName()); }

    TemporaryFolder scratch;
    std::filesystem::path folder;
};

struct ClosingTest : ClosingBase, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        ClosingBase::SetUp();
        start(GetParam());
    }
};

// Only a host that answers later can be asked again while its prompt is open, or meet an
// illegal opcode before its answer; a modal one meets them inside its own message loop, which
// the Wine end-to-end tests cover.
struct DeferredClosingTest : ClosingBase {
    void SetUp() override {
        ClosingBase::SetUp();
        start(false);
    }
};

TEST_P(ClosingTest, YesSavesAndClosesNoClosesUnsavedCancelKeepsRunning) {
    shown.answer = PromptAnswer::Cancel;
    closeRequested();
    answer(PromptAnswer::Cancel);
    EXPECT_EQ(shown.closes, 0);
    EXPECT_NE(emulationThread, nullptr);
    EXPECT_FALSE(closeInProgress());

    shown.answer = PromptAnswer::No;
    closeRequested();
    answer(PromptAnswer::No);
    EXPECT_EQ(shown.closes, 1);
    EXPECT_FALSE(saved());
    EXPECT_EQ(shown.boxes, (std::vector<std::string>{"prompt", "prompt"}));

    installCloseHost(recordingHost());
    startEmulationThread();
    shown.answer = PromptAnswer::Yes;
    closeRequested();
    answer(PromptAnswer::Yes);
    EXPECT_EQ(shown.closes, 2);
    EXPECT_TRUE(saved());
    closeRequested();  // after the close nothing more happens
    EXPECT_EQ(shown.boxes.size(), 3u);
}

TEST_P(ClosingTest, AFailedSaveIsReportedAndTheCalculatorRunsOn) {
    EXPECT_TRUE(setStateFileName((folder / "none" / "s.bin").c_str()));
    closeRequested();
    answer(PromptAnswer::Yes);
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_EQ(shown.boxes[1], "failed: The calculator state could not be saved to " +
                                  std::string(stateFileName()) + ": its folder does not exist.");
    EXPECT_EQ(shown.modal, !closeInProgress());
    dismiss();
    EXPECT_FALSE(closeInProgress());
    EXPECT_EQ(shown.closes, 0);
    EXPECT_NE(emulationThread, nullptr);
    EXPECT_EQ(fake.started, 1);
}

// A thread that does not stop within the wait (frozen, say) is neither saved from nor thrown
// away: the box says why, the stop request is withdrawn (a halt stays a halt), and once the
// thread stops, Yes saves.
TEST_P(ClosingTest, AStopThatTimesOutIsReportedAndTheCalculatorIsKept) {
    fake.threadEnds = false;
    controlWord = ControlHalt;
    closeRequested();
    answer(PromptAnswer::Yes);
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_EQ(shown.boxes[1], "failed: The calculator state could not be saved to " +
                                  std::string(stateFileName()) +
                                  ": the calculator did not stop within 4 seconds. Try again "
                                  "in a moment, or close with No.");
    dismiss();
    EXPECT_FALSE(saved());
    EXPECT_EQ(shown.closes, 0);
    EXPECT_EQ(emulationThread, &fakeThreadToken);
    EXPECT_EQ(controlWord.load(), ControlHalt);
    EXPECT_EQ(fake.terminated + fake.released + fake.started, 0);
    EXPECT_FALSE(closeInProgress());

    fake.threadEnds = true;
    closeRequested();
    answer(PromptAnswer::Yes);
    EXPECT_TRUE(saved());
    EXPECT_EQ(shown.closes, 1);
    EXPECT_EQ(fake.released, 1);
    EXPECT_EQ(fake.terminated, 0);
}

// No after a stop that timed out ends the program unsaved, as asked: the thread is terminated.
TEST_P(ClosingTest, NoEndsEvenAThreadThatDoesNotStop) {
    fake.threadEnds = false;
    shown.answer = PromptAnswer::No;
    closeRequested();
    answer(PromptAnswer::No);
    EXPECT_EQ(shown.closes, 1);
    EXPECT_EQ(fake.terminated, 1);
    EXPECT_FALSE(saved());
}

TEST_P(ClosingTest, AnIllegalOpcodeIsReportedThenTheWindowClosesUnsaved) {
    runResult = ControlIllegalOpcode;
    regs.pc = 0x2002;
    closeRequested();
    EXPECT_EQ(shown.boxes, (std::vector<std::string>{"illegal: Illegal Z80 opcode at PC 0x2002"}));
    closeRequested();  // while the report is open: ignored
    dismiss();
    EXPECT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(shown.closes, 1);
    EXPECT_EQ(emulationThread, nullptr);
    EXPECT_TRUE(fake.waits.empty());  // no stop: the thread had ended
    EXPECT_FALSE(saved());
}

TEST_P(ClosingTest, ARomThatFailedClosesAtOnce) {
    romFailed = true;
    emulationThread = nullptr;
    closeRequested();
    EXPECT_TRUE(shown.boxes.empty());
    EXPECT_EQ(shown.closes, 1);
}

TEST_F(DeferredClosingTest, APromptIsNeverOpenedTwiceAndAnIllegalOpcodeMetMeanwhileWins) {
    closeRequested();
    closeRequested();
    EXPECT_EQ(shown.boxes.size(), 1u);
    runResult = ControlIllegalOpcode;
    answer(PromptAnswer::Yes);
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_EQ(shown.boxes[1].rfind("illegal: ", 0), 0u);
    dismiss();
    EXPECT_EQ(shown.closes, 1);
    EXPECT_FALSE(saved());
}

TEST_F(DeferredClosingTest, AnIllegalOpcodeMetWhileTheSaveErrorIsOpenIsReportedAfterIt) {
    EXPECT_TRUE(setStateFileName((folder / "none" / "s.bin").c_str()));
    closeRequested();
    answer(PromptAnswer::Yes);
    runResult = ControlIllegalOpcode;
    dismiss();
    ASSERT_EQ(shown.boxes.size(), 3u);
    EXPECT_EQ(shown.boxes[2].rfind("illegal: ", 0), 0u);
    dismiss();
    EXPECT_EQ(shown.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ClosingTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& host) {
                             return host.param ? "Modal" : "Deferred";
                         });

}  // namespace
