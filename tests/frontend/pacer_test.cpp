// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pacer against a fake clock: the count due follows the clock exactly at every speed,
// over an hour without drift, whatever the slices the processor runs in; a late host catches
// up 100 ms and no more; dueTime is the moment pacedBudget first allows a count.
#include <gtest/gtest.h>

#include "frontend/session/pacer.h"
#include "tests/test_names.h"

namespace {

constexpr uint64_t clockHz = 6000000;
constexpr uint64_t millisecond = 1000000;

// The emulation thread's loop with a fake clock: run what is due in slices of at most
// `slice` (each overshooting by `overshoot`, as an instruction that ends past the budget
// does), sleep until the next slice is due, for `seconds` of host time.
uint64_t pacedRun(uint32_t factor, uint64_t seconds, uint64_t slice, uint64_t overshoot) {
    Pacer pacer;
    uint64_t now = 5 * nanosecondsPerSecond, tStates = 1234;
    const uint64_t end = now + seconds * nanosecondsPerSecond;
    startPacing(pacer, now, tStates, clockHz, factor);
    const uint64_t start = tStates;
    while (now < end) {
        uint64_t budget = pacedBudget(pacer, now, tStates);
        if (budget == 0) {
            now = std::min(end, std::max(now + 1, dueTime(pacer, tStates + slice)));
            continue;
        }
        tStates += std::min(budget, slice) + overshoot;
    }
    return tStates - start;
}

struct SpeedCase {
    EmulationSpeed speed;
    uint64_t slice, overshoot;
};

class PacerSpeeds : public testing::TestWithParam<SpeedCase> {};

TEST_P(PacerSpeeds, TenSecondsRunTheirTStatesWithinOneSlice) {
    const SpeedCase& c = GetParam();
    const uint64_t ran = pacedRun(speedFactor(c.speed), 10, c.slice, c.overshoot);
    const uint64_t expected = 10 * clockHz * speedFactor(c.speed);
    EXPECT_GE(ran + c.slice, expected);
    EXPECT_LE(ran, expected + c.slice + c.overshoot);
}

INSTANTIATE_TEST_SUITE_P(Pacer, PacerSpeeds,
                         testing::Values(SpeedCase{EmulationSpeed::Calculator, 30000, 0},
                                         SpeedCase{EmulationSpeed::Calculator, 60000, 22},
                                         SpeedCase{EmulationSpeed::Double, 30000, 7},
                                         SpeedCase{EmulationSpeed::Quadruple, 300000, 0}),
                         [](const auto& test) {
                             return caseName(test.index,
                                             std::to_string(speedFactor(test.param.speed)) + "x " +
                                                 std::to_string(test.param.slice));
                         });

TEST(Pacer, AnHourAtCalculatorSpeedHasNoDrift) {
    // Slices of 7 ms' worth plus a ragged remainder: rounding in any step would add up over
    // the 514,000 slices of the hour.
    const uint64_t ran = pacedRun(1, 3600, 42001, 0);
    EXPECT_GE(ran + 42001, 3600 * clockHz);
    EXPECT_LE(ran, 3600 * clockHz + 42001);
}

TEST(Pacer, ALateHostCatchesUpAHundredMillisecondsAndDropsTheRest) {
    Pacer pacer;
    startPacing(pacer, 0, 0, clockHz, 1);
    EXPECT_EQ(pacedBudget(pacer, 10 * millisecond, 0), 60000u);
    // Five seconds late: 100 ms are run, the other 4.9 s are not owed any more.
    EXPECT_EQ(pacedBudget(pacer, 5000 * millisecond, 0), 600000u);
    EXPECT_EQ(pacedBudget(pacer, 5000 * millisecond, 600000), 0u);
    EXPECT_EQ(pacedBudget(pacer, 5010 * millisecond, 600000), 60000u);
    // 100 ms late exactly is still caught up whole.
    startPacing(pacer, 0, 0, clockHz, 1);
    EXPECT_EQ(pacedBudget(pacer, 100 * millisecond, 0), 600000u);
    EXPECT_EQ(pacedBudget(pacer, 100 * millisecond, 600000), 0u);
}

TEST(Pacer, AProcessorAheadOfTheClockWaitsUntilItsCountIsDue) {
    Pacer pacer;
    startPacing(pacer, 1000, 500, clockHz, 1);
    EXPECT_EQ(pacedBudget(pacer, 1000, 500), 0u);
    EXPECT_EQ(pacedBudget(pacer, 500, 500), 0u);  // a clock before the anchor
    for (uint64_t count : {501u, 530u, 30500u, 600499u, 600500u}) {
        const uint64_t due = dueTime(pacer, count);
        Pacer atDue = pacer, before = pacer;
        EXPECT_GE(500 + pacedBudget(atDue, due, 500), count);
        EXPECT_LT(500 + pacedBudget(before, due - 1, 500), count);
    }
    EXPECT_EQ(dueTime(pacer, 6000500), 1000 + nanosecondsPerSecond);
    EXPECT_EQ(dueTime(pacer, 100), 1000u);
}

TEST(Pacer, UnlimitedIsNeverHeldBack) {
    Pacer pacer;
    startPacing(pacer, 0, 0, clockHz, speedFactor(EmulationSpeed::Unlimited));
    EXPECT_EQ(pacedBudget(pacer, 0, 1000000000), UINT64_MAX);
    EXPECT_EQ(dueTime(pacer, 1000000000), 0u);
}

}  // namespace
