// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The transfer's ownership protocol between two real threads: the calculator (the fake one,
// on a thread of its own, as the emulation thread) runs its side of the cable while the window
// thread polls, asks for progress, cancels at any moment and times out a calculator that went
// quiet. CI runs these built with ThreadSanitizer (ctest -L thread-protocol).
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "tests/link/link_test_support.h"

using namespace linktest;
using fake::Bytes;

namespace {

constexpr auto patience = std::chrono::seconds(20);  // only a broken protocol waits this long

std::vector<OutgoingVariable> twoVariables() {
    return {{variable(0x12, "P", Bytes(600, 0x21)), "p.85p"},
            {variable(0x00, "X", Bytes(10, 1)), "x.85n"}};
}

// The calculator's receive mode, accepting everything, until told to stop; each pass is one
// transfer or a wait that ran out.
void acceptingCalculator(const std::atomic<bool>& stop, std::atomic<uint32_t>& transfers) {
    while (!stop.load()) {
        fake::Packet p;
        bool whole = false;
        while (fake::receive(p)) {
            if (p.command == 0x92) {
                whole = fake::send(fake::packet(0x56));
                break;
            }
            if (p.command == 0x06) {
                if (!fake::send(fake::packet(0x56)) || !fake::send(fake::packet(0x09))) break;
                if (!fake::receive(p) || !fake::receive(p) || !fake::send(fake::packet(0x56)))
                    break;
            }
        }
        if (whole) transfers.fetch_add(1);
    }
}

bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

}  // namespace

using LinkThreads = LinkTest;

// Transfers run to their end while the window thread polls and reads the progress.
TEST_F(LinkThreads, TransfersFinishWhileTheWindowWatches) {
    fake::patience = 2000;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> transfers{0};
    std::thread calculator(acceptingCalculator, std::cref(stop), std::ref(transfers));
    for (uint32_t n = 1; n <= 20; ++n) {
        ASSERT_TRUE(armSend(twoVariables()));
        ASSERT_TRUE(waitUntil([] {
            pollLink();
            LinkProgress progress = linkProgress();
            EXPECT_LE(progress.percent, 100u);
            return linkIdle();
        }));
        EXPECT_EQ(texts(reports()),
                  (std::vector<std::string>{"ok: Sent P (p.85p).", "ok: Sent X (x.85n)."}));
        ASSERT_TRUE(waitUntil([&] { return transfers.load() == n; }));
    }
    stop = true;
    calculator.join();
}

// Cancels at random moments of a transfer: each ends at once with its report, the cable goes,
// and the calculator runs on (its waits run out and it listens again).
TEST_F(LinkThreads, CancelAtAnyMoment) {
    fake::patience = 500;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> transfers{0};
    std::thread calculator(acceptingCalculator, std::cref(stop), std::ref(transfers));
    std::mt19937 random(11);
    for (int n = 0; n < 200; ++n) {
        ASSERT_TRUE(armSend(twoVariables()));
        const auto wait = std::chrono::microseconds(random() % 400);
        std::this_thread::sleep_for(wait);
        cancelLink();
        EXPECT_TRUE(linkIdle());
        EXPECT_FALSE(linkCableAttached());
        std::vector<LinkReport> all = reports();
        ASSERT_FALSE(all.empty());
        // Either it was cancelled, or it had ended before the cancel came.
        const bool cancelled = all.back().text.rfind("Transfer cancelled", 0) == 0;
        EXPECT_TRUE(cancelled || all.back().ok) << all.back().text;
    }
    stop = true;
    calculator.join();
}

// A calculator that takes the VAR and then never touches port 7 again: host time ends it. The
// send is armed before the calculator listens: its waits count port reads, which a loaded
// machine could otherwise use up before the cable is there.
TEST_F(LinkThreads, QuietCalculatorTimesOut) {
    ASSERT_TRUE(armSend(twoVariables()));
    bool varTaken = false;
    std::thread calculator([&] {
        fake::Packet p;
        varTaken = fake::receive(p);
    });
    calculator.join();
    ASSERT_TRUE(varTaken);
    pollLink();
    clockNow += linkTimeoutMilliseconds;
    pollLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_FALSE(linkCableAttached());
    std::vector<LinkReport> all = reports();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text.rfind("The calculator stopped answering", 0), 0u) << all[0].text;
}

// Receiving while the window thread asks for progress, and a withdrawal racing the first bit.
TEST_F(LinkThreads, ReceiveAndWithdraw) {
    fake::patience = 300;
    for (int n = 0; n < 100; ++n) {
        ASSERT_TRUE(armReceive(nullptr));
        std::atomic<bool> done{false};
        std::thread calculator([&] {
            fake::send(fake::packet(0x06, fake::header(4, 0x00, "V")));
            fake::Packet p;
            if (fake::receive(p) && fake::receive(p) && fake::send(fake::packet(0x56)) &&
                fake::send(fake::packet(0x15, {1, 2, 3, 4})) && fake::receive(p))
                fake::send(fake::packet(0x92)) && fake::receive(p);
            done = true;
        });
        if (n % 2) std::this_thread::sleep_for(std::chrono::microseconds(n * 3));
        const bool withdrawn = withdrawReceive();
        if (!withdrawn) {
            ASSERT_TRUE(waitUntil([&] {
                pollLink();
                linkProgress();
                return done.load() && (linkIdle() || (clockNow += 1000, false));
            }));
        }
        calculator.join();
        pollLink();
        EXPECT_TRUE(linkIdle());
        EXPECT_FALSE(linkCableAttached());
        reports();
        std::vector<LinkVariable> got = takeReceivedVariables();
        if (withdrawn) {
            EXPECT_TRUE(got.empty());
        }
        for (const LinkVariable& v : got) EXPECT_EQ(v.parts[0], (Bytes{1, 2, 3, 4}));
    }
}
