// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The link port with a cable attached: two open-collector lines, each high only when neither
// end pulls it, the far end called inside the calculator's own IN and OUT. Without a cable the
// rules of WriteAndReadRules (ports_test.cpp) hold unchanged.
#include <vector>

#include "core/run_loop.h"
#include "tests/hardware/machine_fixture.h"

namespace {

// A far end that pulls what the test says and records every call.
struct Call {
    bool read;
    uint8_t calculatorPulls;
};
std::vector<Call> calls;
uint8_t farPulls = 0;

void recordWrite(uint8_t pulls) { calls.push_back({false, pulls}); }
uint8_t recordRead(uint8_t pulls) {
    calls.push_back({true, pulls});
    return farPulls;
}
const LinkCableEnd recordingEnd{recordWrite, recordRead};

class LinkPortTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        calls.clear();
        farPulls = 0;
    }
};

}  // namespace

// Every combination of the calculator's write and the far end's pulls: a line reads low when
// either end pulls it; bits 2 and 3 read back as written, the other bits come from the latch.
TEST_F(LinkPortTest, EachLineIsLowWhenEitherEndPullsIt) {
    struct Case {
        uint8_t written, far, read;
    } cases[] = {
        {0xC0, 0, 0x03}, {0xD4, 0, 0x06}, {0xE8, 0, 0x09}, {0xFC, 0, 0x0C},  // the calculator alone
        {0xC0, 1, 0x02}, {0xC0, 2, 0x01}, {0xC0, 3, 0x00},                   // the far end alone
        {0xD4, 2, 0x04}, {0xE8, 1, 0x08}, {0xD4, 1, 0x06}, {0xFC, 3, 0x0C},  // both
    };
    attachLinkCable(&recordingEnd);
    for (const Case& c : cases) {
        resetMachine();
        portLatches().port7Latch = 0x03;
        farPulls = c.far;
        calls.clear();
        portOut(7, c.written);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].read);
        EXPECT_EQ(calls[0].calculatorPulls, c.written >> 2 & 3) << "OUT " << int(c.written);
        EXPECT_EQ(portIn(7), c.read)
            << "OUT " << int(c.written) << ", far end pulls " << int(c.far);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[1].read);
        EXPECT_EQ(calls[1].calculatorPulls, c.written >> 2 & 3);
    }
    // The latch's upper bits show as they are (the write rule keeps them).
    portLatches().port7Latch = 0xF3;
    farPulls = 1;
    EXPECT_EQ(portIn(7), 0xF2);
}

// The cold reset's latch 0x0F has bits 2 and 3 set: with a cable that reads as the calculator
// pulling both lines until its firmware first writes the port.
TEST_F(LinkPortTest, ColdResetLatchPullsBothLines) {
    resetMachine();
    attachLinkCable(&recordingEnd);
    EXPECT_EQ(portIn(7), 0x0C);
    EXPECT_EQ(calls.at(0).calculatorPulls, 3);
    portOut(7, 0xC0);
    EXPECT_EQ(portIn(7), 0x03);
}

// Detached again, port 7 is the bare latch: the far end is never called.
TEST_F(LinkPortTest, DetachedPortIsTheLatchAlone) {
    resetMachine();
    attachLinkCable(&recordingEnd);
    EXPECT_TRUE(linkCableAttached());
    detachLinkCable();
    EXPECT_FALSE(linkCableAttached());
    farPulls = 3;
    portOut(7, 0xD4);
    EXPECT_EQ(portIn(7), 0x07);
    EXPECT_TRUE(calls.empty());
}

// The far end is called inside the instructions themselves: OUT (7),A tells it the new pulls
// before the next instruction runs, and IN A,(7) carries its answer.
TEST_F(LinkPortTest, FarEndAnswersInsideTheInstruction) {
    resetMachine();
    // 8000: LD A,D4; OUT (7),A; IN A,(7); LD A,C0; OUT (7),A
    const uint8_t program[] = {0x3E, 0xD4, 0xD3, 0x07, 0xDB, 0x07, 0x3E, 0xC0, 0xD3, 0x07};
    std::memcpy(ram, program, sizeof program);
    regs.pc = 0x8000;
    jumpTo(regs.pc);
    attachLinkCable(&recordingEnd);
    farPulls = 2;
    stepCpu();
    stepCpu();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].calculatorPulls, 1);
    stepCpu();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(regs.a, 0x04) << "red pulled by the calculator, white by the far end";
    stepCpu();
    stepCpu();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].calculatorPulls, 0);
}
