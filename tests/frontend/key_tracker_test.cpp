// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The key tracker through the timer, as the calculator sees it: which code each tick delivers
// (with an interrupt) or whether it asks only for a repaint.
#include <set>
#include <sstream>
#include <string>

#include "tests/frontend/fake_host.h"
#include "tests/test_names.h"

namespace {

constexpr int repaintOnly = -1;

// One tick: what it delivered (repaintOnly when it raised no interrupt).
int tick() {
    controlWord = ControlNone;
    onTimer();
    if (controlWord.load() == ControlInterrupt) return pressedKey.load();
    EXPECT_EQ(controlWord.load(), ControlRepaint);
    return repaintOnly;
}

std::vector<int> ticks(int n) {
    std::vector<int> delivered;
    for (int i = 0; i < n; ++i) delivered.push_back(tick());
    return delivered;
}

using KeyTrackerTest = FrontEndTest;

TEST_F(KeyTrackerTest, HeldUpArrowRepeatsAfterSevenQuietTicks) {
    pressKey("up");
    std::vector<int> expected{4, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), 12, 4);
    EXPECT_EQ(ticks(20), expected);
    keyTracker.release();
    EXPECT_EQ(ticks(1), std::vector<int>{repaintOnly});
}

struct ClickCase {
    const char* key;
    bool releasedBeforeTick;
    std::vector<int> delivered;  // over three ticks
};

class ClickTest : public FrontEndTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, DeliversAsTheRepeatRuleSays) {
    const ClickCase& c = GetParam();
    pressKey(c.key);
    if (c.releasedBeforeTick) keyTracker.release();
    EXPECT_EQ(ticks(3), c.delivered);
}

INSTANTIATE_TEST_SUITE_P(Clicks, ClickTest,
                         ::testing::Values(ClickCase{"ENTER", true, {9, repaintOnly, repaintOnly}},
                                           ClickCase{"ENTER", false, {9, repaintOnly, repaintOnly}},
                                           ClickCase{"DEL", true, {32, repaintOnly, repaintOnly}},
                                           ClickCase{"left", true, {2, repaintOnly, repaintOnly}},
                                           ClickCase{"DEL", false, {32, 0, 0}},
                                           ClickCase{"ON", false, {41, repaintOnly, repaintOnly}}),
                         [](const ::testing::TestParamInfo<ClickCase>& c) {
                             return caseName(
                                 c.index, std::string(c.param.key) +
                                              (c.param.releasedBeforeTick ? " released" : " held"));
                         });

// Sequences of mouse events between ticks, and what the ticks deliver: "+KEY" presses the key,
// "-" releases the button, "." is a tick, ".N" N ticks.
struct SequenceCase {
    const char* events;
    std::vector<int> delivered;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << '"' << c.events << '"'; }

class SequenceTest : public FrontEndTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, DeliversEachPressInItsTurn) {
    std::vector<int> delivered;
    std::istringstream events(GetParam().events);
    for (std::string event; events >> event;) {
        if (event[0] == '+') {
            pressKey(event.c_str() + 1);
        } else if (event == "-") {
            keyTracker.release();
        } else {
            ASSERT_EQ(event[0], '.') << event;
            int n = event.size() > 1 ? std::stoi(event.substr(1)) : 1;
            for (int i = 0; i < n; ++i) delivered.push_back(tick());
        }
    }
    EXPECT_EQ(delivered, GetParam().delivered) << GetParam().events;
}

constexpr int R = repaintOnly;

INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceTest,
    ::testing::Values(
        // Two clicks within one tick: both, in the order clicked.
        SequenceCase{"+ENTER - +7 - .3", {9, 36, R}},
        SequenceCase{"+ENTER - +DEL - .3", {9, 32, R}},
        SequenceCase{"+ENTER - +left - +down - .4", {9, 2, 1, R}},
        SequenceCase{"+ENTER - +ENTER - .3", {9, 9, R}},
        // A repeatable key clicked or tapped between two ticks is delivered once, with nothing
        // ahead of it as behind another press.
        SequenceCase{"+DEL - +ENTER - .2", {32, 9}}, SequenceCase{"+up - . +up - .", {4, 4}},
        SequenceCase{"+right - .3", {3, R, R}}, SequenceCase{"+down - +down - .3", {1, 1, R}},
        // Pressed behind a click and released after that click's tick: still delivered once.
        SequenceCase{"+ENTER - +DEL . - .2", {9, 32, R}},
        // A held arrow behind a click starts its repeat in its own turn.
        SequenceCase{"+ENTER - +up .10 - .", {9, 4, 0, 0, 0, 0, 0, 0, 0, 4, R}},
        // A held ordinary key is delivered once.
        SequenceCase{"+7 .3 - .", {36, R, R, R}},
        // A press whose release never came ends that hold: the arrow stops repeating.
        SequenceCase{"+up . +ENTER .3", {4, 9, R, R}},
        // Ten clicks within one tick: the eight newest wait, the two oldest are dropped.
        SequenceCase{"+0 - +1 - +2 - +3 - +4 - +5 - +6 - +7 - +8 - +9 - .9",
                     {26, 18, 35, 27, 19, 36, 28, 20, R}}),
    [](const ::testing::TestParamInfo<SequenceCase>& c) {
        return caseName(c.index, c.param.events);
    });

TEST_F(KeyTrackerTest, OnWithLcdOnStaysInPressedKeyUntilTheNextKey) {
    pressKey("ON");
    keyTracker.release();
    EXPECT_EQ(ticks(3), (std::vector<int>{41, repaintOnly, repaintOnly}));
    EXPECT_EQ(pressedKey.load(), 41);
    EXPECT_TRUE(fake.pauses.empty());
}

TEST_F(KeyTrackerTest, OnWithLcdOffRunsTheOnSequenceAtOnce) {
    setLcd(false);
    pressKey("ON");
    std::vector<Wake> expected{{ControlInterrupt, 41}};
    expected.insert(expected.end(), 7, Wake{ControlInterrupt, 0});
    EXPECT_EQ(fake.wakes, expected);
    EXPECT_EQ(fake.pauses, std::vector<uint32_t>(7, 15));
    EXPECT_EQ(pressedKey.load(), 0);
    EXPECT_FALSE(keyTracker.isActive());
}

TEST_F(KeyTrackerTest, OtherKeyWithLcdOffOnlyShowsTheEtchedEdge) {
    setLcd(false);
    pressKey("ENTER");
    EXPECT_EQ(fake.edges, (std::vector<Edge>{{9, KeyLook::Pressed}}));
    EXPECT_TRUE(fake.wakes.empty());
    EXPECT_FALSE(keyTracker.isActive());
}

TEST_F(KeyTrackerTest, DraggingOffAHeldKeyReleasesItAndComingBackDoesNotPressAgain) {
    pressKey("up");
    EXPECT_EQ(ticks(1), std::vector<int>{4});
    keyTracker.track(162, 186);  // still on the up arrow
    EXPECT_TRUE(keyTracker.isActive());
    keyTracker.track(150, 186);  // off it
    EXPECT_FALSE(keyTracker.isActive());
    EXPECT_FALSE(keyTracker.buttonHeld());
    keyTracker.track(170, 190);  // back on it
    EXPECT_FALSE(keyTracker.isActive());
    EXPECT_EQ(fake.edges, (std::vector<Edge>{{4, KeyLook::Pressed}, {4, KeyLook::Raised}}));
}

struct HitCase {
    int32_t x, y;
    uint8_t index;  // keyCount: no key
};

class HitTest : public FrontEndTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, FindsTheKeyWhoseRectangleHoldsThePoint) {
    const HitCase& c = GetParam();
    keyTracker.press(c.x, c.y);
    EXPECT_EQ(keyTracker.rectIndex(), c.index);
    keyTracker.release();
    if (c.index == keyCount) {
        EXPECT_TRUE(fake.edges.empty());  // neither on the press nor on the release
        EXPECT_EQ(ticks(1), std::vector<int>{repaintOnly});
    } else {
        EXPECT_EQ(fake.edges.size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{49, 170, keyCount}, HitCase{50, 170, 1},
                                           HitCase{7, 161, 0}, HitCase{48, 179, 0},
                                           HitCase{7, 180, keyCount}, HitCase{222, 446, keyCount},
                                           HitCase{222, 445, 49}, HitCase{100, 186, keyCount},
                                           HitCase{100, 60, keyCount}, HitCase{-5, -5, keyCount}),
                         [](const ::testing::TestParamInfo<HitCase>& c) {
                             return caseName(c.index, "x " + std::to_string(c.param.x) + " y " +
                                                          std::to_string(c.param.y));
                         });

// The PC keyboard presses keys by index; the later of two presses wins, as two clicks would,
// and letting go of the older key does not end the newer press.
TEST_F(KeyTrackerTest, AKeyPressedWhileAnotherIsHeldReleasesTheOtherFirst) {
    pressKey("up");
    EXPECT_EQ(ticks(2), (std::vector<int>{4, 0}));
    keyTracker.pressKey(findKeyByName("down"));
    keyTracker.releaseKey(findKeyByName("up"));
    EXPECT_TRUE(keyTracker.buttonHeld());
    EXPECT_EQ(ticks(3), (std::vector<int>{1, 0, 0}));  // a fresh repeat delay
    keyTracker.releaseKey(findKeyByName("down"));
    EXPECT_FALSE(keyTracker.buttonHeld());
    EXPECT_EQ(fake.edges, (std::vector<Edge>{{4, KeyLook::Pressed},
                                             {4, KeyLook::Raised},
                                             {1, KeyLook::Pressed},
                                             {1, KeyLook::Raised}}));
}

TEST_F(KeyTrackerTest, APressOnNoKeyLeavesAHeldKeyHeld) {
    pressKey("up");
    keyTracker.press(100, 60);  // on the display
    keyTracker.pressKey(keyCount);
    EXPECT_TRUE(keyTracker.buttonHeld());
    EXPECT_EQ(keyTracker.rectIndex(), findKeyByName("up"));
}

// The table against the keypad matrix: every code lies in a row, no two keys share a code or a
// pixel, and the codes missing from the matrix are exactly 5-8, 16 and 24.
TEST(KeyTable, CodesAreTheMatrixKeysAndRectanglesDoNotOverlap) {
    std::set<int> codes;
    for (const KeyRect& key : keyRects) {
        bool inRow = false;
        for (const KeyRowRange& row : keyRowRanges)
            inRow |= key.code >= row.first && key.code <= row.last;
        EXPECT_TRUE(inRow) << int(key.code);
        codes.insert(key.code);
        EXPECT_LT(key.bounds.left, key.bounds.right);
        EXPECT_LT(key.bounds.top, key.bounds.bottom);
    }
    EXPECT_EQ(codes.size(), keyCount);
    for (int missing : {5, 6, 7, 8, 16, 24}) EXPECT_EQ(codes.count(missing), 0u);
    for (uint8_t i = 0; i < keyCount; ++i)
        for (uint8_t j = i + 1; j < keyCount; ++j) {
            const KeyBounds &a = keyRects[i].bounds, &b = keyRects[j].bounds;
            EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                        b.bottom <= a.top)
                << keyRects[i].label << " / " << keyRects[j].label;
        }
}

TEST(KeyTable, NamesFindTheirKeysWithoutRegardToCase) {
    struct NameCase {
        const char* name;
        uint8_t code;
    };
    for (NameCase c : {NameCase{"enter", 9},
                       {"Up", 4},
                       {"up arrow", 4},
                       {"*", 12},
                       {"-", 11},
                       {"(-)", 17},
                       {"sto>", 42},
                       {"X^2", 44},
                       {"2nd", 54},
                       {"x-var", 40},
                       {"0", 33}}) {
        uint8_t index = findKeyByName(c.name);
        ASSERT_LT(index, keyCount) << c.name;
        EXPECT_EQ(keyRects[index].code, c.code) << c.name;
    }
    EXPECT_EQ(findKeyByName("nokey"), keyCount);
    EXPECT_EQ(findKeyByCode(41), 45);
    EXPECT_EQ(findKeyByCode(5), keyCount);
}

}  // namespace
