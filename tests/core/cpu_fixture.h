// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fresh machine for each test: the core as at program start (resetCore), ROM page 1, and
// helpers to place code and step it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "tests/core/port_stub.h"

// Whole register blocks compare byte for byte and print by name, so that a test can state
// "everything else unchanged" in one expectation.
inline bool operator==(const RegisterBlock& x, const RegisterBlock& y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}
inline void PrintTo(const RegisterBlock& r, std::ostream* os) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "AF=%02X%02X BC=%02X%02X DE=%02X%02X HL=%02X%02X IX=%04X IY=%04X PC=%04X "
                  "SP=%04X AF'=%02X%02X BC'=%02X%02X DE'=%02X%02X HL'=%02X%02X int=%02X I=%02X",
                  r.a, r.f, r.b, r.c, r.d, r.e, r.h, r.l, r.ix, r.iy, r.pc, r.sp, r.aAlt, r.fAlt,
                  r.bAlt, r.cAlt, r.dAlt, r.eAlt, r.hAlt, r.lAlt, r.interruptByte, r.i);
    *os << text;
}

class CpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCore();
        romPage = 1;
        portStub = {};
    }

    // Places bytes at a Z80 address: into RAM for 0x8000-0xFFFF, into the ROM page that
    // the address reads from otherwise.
    static void place(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            *const_cast<uint8_t*>(translateRead(address)) = b;
            address = uint16_t(address + 1);
        }
    }

    // Places code at address, points PC there and executes n instructions.
    static void run(uint16_t address, std::initializer_list<uint8_t> code, int n = 1) {
        place(address, code);
        jumpTo(address);
        for (int i = 0; i < n; ++i) stepCpu();
    }
};
