#pragma once
// A fresh machine for each test: registers, RAM, ROM and the control word cleared, ROM page 1,
// and helpers to place code and step it.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "tests/core/port_stub.h"

class CpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        regs = {};
        std::memset(&stateImage, 0, sizeof stateImage);
        std::memset(romImage, 0, sizeof romImage);
        romPage = 1;
        controlWord = ControlNone;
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
