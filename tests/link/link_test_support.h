// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A machine and a link as at program start (resetCore, resetHardware, resetLink) after the cold
// reset, whose firmware has written 0xC0 to port 7 (both lines released), a clock the test
// turns by hand, and a link that is idle again after each test.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/run_loop.h"
#include "frontend/posix/posix_files.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "link/link_transfer.h"
#include "tests/link/fake_calculator.h"

namespace linktest {

inline std::atomic<uint64_t> clockNow{0};
inline uint64_t testClock() { return clockNow.load(); }

inline std::vector<LinkReport> reports() {
    std::vector<LinkReport> all;
    for (LinkReport r; takeLinkReport(r);) all.push_back(r);
    return all;
}

inline std::vector<std::string> texts(const std::vector<LinkReport>& all) {
    std::vector<std::string> t;
    for (const LinkReport& r : all) t.push_back((r.ok ? "ok: " : "failed: ") + r.text);
    return t;
}

inline LinkVariable variable(uint8_t type, const std::string& name, std::vector<uint8_t> data) {
    LinkVariable v;
    v.type = type;
    v.name = name;
    v.parts.push_back(std::move(data));
    return v;
}

inline LinkVariable backup(std::vector<uint8_t> a, std::vector<uint8_t> b, std::vector<uint8_t> c,
                           uint16_t address) {
    LinkVariable v;
    v.type = backupType;
    v.parts = {std::move(a), std::move(b), std::move(c)};
    v.backupAddress = address;
    return v;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCore();
        resetHardware();
        resetMachineFiles();
        resetLink();
        resetMachine();
        portOut(7, 0xC0);
        installFileHost(posixFileHost());
        clockNow = 1000;
        installLinkHost({testClock});
        fake::patience = 20000;
    }
    void TearDown() override {
        cancelLink();
        reports();
        takeReceivedVariables();
        EXPECT_FALSE(linkCableAttached());
    }
};

}  // namespace linktest
