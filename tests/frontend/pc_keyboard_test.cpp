// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PC keyboard on the key tracker: a press and release as a mouse click's, the PC's own
// auto-repeat ignored, and every key let go when the window loses the keyboard; the window
// programs' pairing of a release with its press by physical key, and Alt alone as ALPHA.
#include "frontend/input/pc_keyboard.h"
#include "tests/frontend/fake_host.h"

namespace {

class PcKeyboardTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        forgetPcKeys();  // no PC key left down by an earlier test
        fake = {};
    }

    // The codes that `ticks` timer ticks deliver (0 for a tick that delivers no key).
    static std::vector<int32_t> deliveries(int ticks) {
        std::vector<int32_t> codes;
        for (int i = 0; i < ticks; ++i) {
            bool active = keyTracker.isActive();
            onTimer();
            codes.push_back(active ? pressedKey.load() : -1);
        }
        return codes;
    }
};

TEST_F(PcKeyboardTest, EnterIsDeliveredOnceHoweverOftenThePcRepeatsIt) {
    EXPECT_TRUE(pcKeyPressed(PcKey::Enter));
    EXPECT_EQ(deliveries(1), std::vector<int32_t>{9});
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(pcKeyPressed(PcKey::Enter));  // the PC's auto-repeat
        EXPECT_EQ(deliveries(1), std::vector<int32_t>{-1});
    }
    EXPECT_TRUE(pcKeyReleased(PcKey::Enter));
    EXPECT_EQ(fake.edges, (std::vector<Edge>{{9, KeyLook::Pressed}, {9, KeyLook::Raised}}));
    EXPECT_TRUE(pcKeyPressed(PcKey::Enter));  // pressed again after the release
    EXPECT_EQ(deliveries(1), std::vector<int32_t>{9});
}

TEST_F(PcKeyboardTest, AHeldArrowRepeatsByTheTrackersRuleNotThePcs) {
    pcKeyPressed(PcKey::Up);
    std::vector<int32_t> codes;
    for (int tick = 0; tick < 10; ++tick) {
        pcKeyPressed(PcKey::Up);  // repeats between the ticks change nothing
        std::vector<int32_t> one = deliveries(1);
        codes.push_back(one[0]);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{4, 0, 0, 0, 0, 0, 0, 0, 4, 4}));
    pcKeyReleased(PcKey::Up);
    EXPECT_FALSE(keyTracker.isActive());
}

TEST_F(PcKeyboardTest, LettingGoOfAnOlderKeyDoesNotEndANewerPress) {
    pcKeyPressed(PcKey::Up);
    pcKeyPressed(PcKey::Down);  // the later press wins
    pcKeyReleased(PcKey::Up);
    EXPECT_TRUE(keyTracker.buttonHeld());
    EXPECT_EQ(keyTracker.rectIndex(), findKeyByName("down"));
    pcKeyReleased(PcKey::Down);
    EXPECT_FALSE(keyTracker.buttonHeld());
}

TEST_F(PcKeyboardTest, KeysOfNoCalculatorKeyAreLeftToTheHost) {
    EXPECT_FALSE(pcKeyPressed(PcKey::Control));
    EXPECT_FALSE(pcKeyPressed(PcKey::Shift));
    EXPECT_FALSE(pcKeyPressed(static_cast<PcKey>(pcKeyCount)));
    EXPECT_FALSE(pcKeyReleased(PcKey::Control));
    EXPECT_FALSE(keyTracker.isActive());
    EXPECT_TRUE(fake.edges.empty());
}

TEST_F(PcKeyboardTest, LosingTheKeyboardReleasesAndTheNextPressCounts) {
    pcKeyPressed(PcKey::Left);
    forgetPcKeys();
    EXPECT_FALSE(keyTracker.buttonHeld());
    EXPECT_EQ(fake.edges.back(), (Edge{2, KeyLook::Raised}));
    // The press not yet delivered is delivered once all the same, and does not repeat.
    EXPECT_EQ(keyTracker.nextKeyCode(), 2);
    EXPECT_FALSE(keyTracker.isActive());
    pcKeyPressed(PcKey::Left);  // not taken for a repeat of the press before
    EXPECT_TRUE(keyTracker.buttonHeld());
    pcKeyReleased(PcKey::Left);
}

// The key is still down on the PC: its auto-repeat must not press it again.
TEST_F(PcKeyboardTest, ThePointerLeavingLetsGoUntilThePcReleasesTheKey) {
    pcKeyPressed(PcKey::Up);
    letGoOfPcKeys();
    EXPECT_FALSE(keyTracker.buttonHeld());
    EXPECT_EQ(fake.edges.back(), (Edge{4, KeyLook::Raised}));
    pcKeyPressed(PcKey::Up);  // the PC's auto-repeat
    EXPECT_FALSE(keyTracker.buttonHeld());
    EXPECT_EQ(keyTracker.nextKeyCode(), 4);  // the first press, once
    EXPECT_FALSE(keyTracker.isActive());
    pcKeyReleased(PcKey::Up);
    pcKeyPressed(PcKey::Up);  // a new press
    EXPECT_TRUE(keyTracker.buttonHeld());
    pcKeyReleased(PcKey::Up);
}

TEST_F(PcKeyboardTest, ALetterPressesItsAlphaKeyAndF12TheOnSequenceWithTheLcdOff) {
    pcKeyPressed(PcKey::A);
    EXPECT_EQ(deliveries(1), std::vector<int32_t>{46});  // LOG carries A
    pcKeyReleased(PcKey::A);
    setLcd(false);
    pcKeyPressed(PcKey::F12);
    EXPECT_EQ(fake.pauses.size(), KeyTracker::onSequenceInterrupts - 1);
    EXPECT_EQ(fake.edges.back(), (Edge{onKeyCode, KeyLook::Pressed}));
    pcKeyReleased(PcKey::F12);
    EXPECT_EQ(fake.edges.back(), (Edge{onKeyCode, KeyLook::Raised}));  // not left drawn pressed
    // Any key pressed with the LCD off delivers nothing, and comes up with its release.
    pcKeyPressed(PcKey::Enter);
    pcKeyReleased(PcKey::Enter);
    EXPECT_EQ(fake.edges.back(), (Edge{9, KeyLook::Raised}));
    EXPECT_FALSE(keyTracker.isActive());
}

// Shift let go first: the key's release types 9 now, but its code still releases the "(".
TEST_F(PcKeyboardTest, APhysicalKeyIsReleasedByItsCodeWhateverItTypesThen) {
    constexpr uint32_t nineKey = 57;
    EXPECT_TRUE(physicalKeyPressed(nineKey, PcKey::ParenLeft));
    EXPECT_TRUE(physicalKeyHeld(nineKey));
    EXPECT_TRUE(physicalKeyPressed(nineKey, PcKey::Digit9));  // the auto-repeat, unshifted
    EXPECT_EQ(deliveries(1),
              std::vector<int32_t>{keyRects[keyIndexForPcKey(PcKey::ParenLeft)].code});
    EXPECT_TRUE(keyTracker.buttonHeld());
    EXPECT_TRUE(physicalKeyReleased(nineKey));
    EXPECT_FALSE(keyTracker.buttonHeld());
    EXPECT_FALSE(physicalKeyHeld(nineKey));
    EXPECT_FALSE(physicalKeyReleased(nineKey));               // nothing left to release
    EXPECT_FALSE(physicalKeyPressed(nineKey, PcKey::Shift));  // no calculator key
    EXPECT_FALSE(physicalKeyHeld(nineKey));
    EXPECT_TRUE(physicalKeyPressed(physicalKeyCount, PcKey::Enter));  // untracked: by its PcKey
    EXPECT_FALSE(physicalKeyReleased(physicalKeyCount));
    EXPECT_TRUE(pcKeyReleased(PcKey::Enter));
}

TEST_F(PcKeyboardTest, LosingTheKeyboardForgetsThePhysicalKeys) {
    physicalKeyPressed(40, PcKey::Up);
    forgetPcKeys();
    EXPECT_FALSE(physicalKeyHeld(40));
    EXPECT_FALSE(keyTracker.buttonHeld());
}

// Alt alone is ALPHA; anything between its press and its release makes it the system's.
TEST_F(PcKeyboardTest, AltAloneIsAlphaAndAltWithAnythingElsePressesNothing) {
    const uint8_t alpha = keyRects[keyIndexForPcKey(PcKey::Alt)].code;
    struct Case {
        const char* name;
        void (*between)();
        bool delivered;
    };
    const Case cases[] = {
        {"alone", [] {}, true},
        {"with another key (Alt+F4, Alt+Space)", altInterrupted, false},
        {"with the keyboard lost", forgetPcKeys, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetPcKeys();
        fake = {};
        altPressed();
        altPressed();  // a second press (a repeat) changes nothing
        EXPECT_EQ(fake.edges, (std::vector<Edge>{{alpha, KeyLook::Pressed}}));
        EXPECT_FALSE(keyTracker.isActive());  // nothing delivered while Alt is down
        c.between();
        altReleased();
        if (c.delivered) {
            EXPECT_EQ(deliveries(1), std::vector<int32_t>{alpha});
        } else {
            EXPECT_FALSE(keyTracker.isActive());
            EXPECT_EQ(fake.edges,
                      (std::vector<Edge>{{alpha, KeyLook::Pressed}, {alpha, KeyLook::Raised}}));
        }
        EXPECT_EQ(fake.edges.back(), (Edge{alpha, KeyLook::Raised}));
        EXPECT_FALSE(keyTracker.buttonHeld());
    }
}

}  // namespace
