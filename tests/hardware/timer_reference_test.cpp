// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The hardware mode's interrupts against libz80ex's: the same programs run on the core through
// runMachineFor and on z80ex driven by the same timer (a tick every timerPeriodTStates, pending
// while port 3's bit 2 is set until a write clears it), which z80ex's own z80ex_int accepts
// or refuses (IFF1, EI's delay, HALT). Both must end with the same count of T-states,
// registers and RAM (but for F's bits 5 and 3, which the handlers push): the acceptance's moment
// and cost, EI's delay, HALT's cycles and the interrupted LDIR are z80ex's.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <cstring>
#include <vector>

#include "bench/z80ex_machine.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "hardware/ports.h"
#include "hardware/timing.h"
#include "tests/hardware/timer_count_image.h"

namespace {

struct ReferenceTimer {
    uint8_t port3 = 0;
    bool pending = false;
};

void referencePortOut(void* user, uint8_t port, uint8_t value) {
    auto& timer = *static_cast<ReferenceTimer*>(user);
    if (port != 3) return;
    timer.port3 = value;
    if (!(value & 0x04)) timer.pending = false;
}

// z80ex from PC 0 until budget T-states have passed or it halts with interrupts disabled.
uint64_t runReference(Z80exMachine& machine, ReferenceTimer& timer, uint64_t budget) {
    uint64_t t = 0, nextTick = timerPeriodTStates;
    Z80EX_CONTEXT* cpu = machine.cpu;
    while (t < budget) {
        while (t >= nextTick) {
            nextTick += timerPeriodTStates;
            if (timer.port3 & 0x04) timer.pending = true;
        }
        if (timer.pending) {
            if (int accepted = z80ex_int(cpu)) {
                t += unsigned(accepted);
                continue;
            }
        }
        if (z80ex_doing_halt(cpu) && !z80ex_get_reg(cpu, regIFF1)) break;
        do t += unsigned(z80ex_step(cpu));
        while (z80ex_last_op_type(cpu) != 0);
    }
    return t;
}

class TimerReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCore();
        resetHardware();
        setTimingMode(TimingMode::Hardware);
    }
    void TearDown() override { resetHardware(); }

    // Runs the ROM image (page 0) from PC 0 with RAM as given on both processors.
    void compare(const std::vector<uint8_t>& rom, uint64_t budget, const char* name) {
        std::memcpy(romImage, rom.data(), rom.size());
        Z80exMachine machine;
        std::memcpy(machine.ram, ram, ramSize);
        ReferenceTimer timer;
        machine.portOut = referencePortOut;
        machine.portUser = &timer;
        ASSERT_TRUE(createZ80exMachine(machine));
        z80ex_reset(machine.cpu);
        for (Z80_REG_T r : {regAF, regBC, regDE, regHL, regIX, regIY, regSP})
            z80ex_set_reg(machine.cpu, r, 0);  // as the core's cleared register block
        const uint64_t expected = runReference(machine, timer, budget);

        regs.pc = 0;
        int32_t result = runMachineFor(budget);
        EXPECT_TRUE(result == 0 || result == haltedForGood) << name;
        EXPECT_EQ(tStates, expected) << name;
        Z80EX_CONTEXT* cpu = machine.cpu;
        // z80ex keeps PC on a HALT while halted; the core is past it, where the interrupt
        // returns to.
        EXPECT_EQ(cpuHalted, bool(z80ex_doing_halt(cpu))) << name;
        EXPECT_EQ(regs.pc, uint16_t(z80ex_get_reg(cpu, regPC) + (cpuHalted ? 1 : 0))) << name;
        EXPECT_EQ(regs.sp, z80ex_get_reg(cpu, regSP)) << name;
        EXPECT_EQ(bc(), z80ex_get_reg(cpu, regBC)) << name;
        EXPECT_EQ(regs.ix, z80ex_get_reg(cpu, regIX)) << name;
        EXPECT_EQ(regs.iy, z80ex_get_reg(cpu, regIY)) << name;
        EXPECT_EQ(iff1(), bool(z80ex_get_reg(cpu, regIFF1))) << name;
        // The handlers push F, whose bits 5 and 3 the core never computes.
        unsigned differing = 0, first = 0;
        for (unsigned a = ramSize; a-- > 0;)
            if ((ram[a] ^ machine.ram[a]) & ~0x28) ++differing, first = a;
        EXPECT_EQ(differing, 0u) << name << ": first at ram[" << std::hex << first << "]";
        destroyZ80exMachine(machine);
    }
};

TEST_F(TimerReferenceTest, TheBusyLoopCountsAsOnZ80ex) {
    ram[0] = 0x60;  // 60000 passes
    ram[1] = 0xEA;
    compare(std::vector<uint8_t>(timerCountImage, timerCountImage + timerCountImageSize),
            10 * cpuClockHz, "busy loop");
    EXPECT_GE(ram[2], 50);
}

// A main loop of LDIR (interrupted between passes), INC IX and EI / HALT, and a handler that
// counts in IY and acknowledges; stopped at budgets that end in the LDIR, in the handler and in
// the halt.
TEST_F(TimerReferenceTest, AnLdirAndHaltLoopRunsAsOnZ80ex) {
    std::vector<uint8_t> rom(0x100, 0x00);
    const uint8_t main[] = {
        0x31, 0x00, 0xF0,        // LD SP,F000h
        0xED, 0x56,              // IM 1
        0x3E, 0x0E, 0xD3, 0x03,  // timer let through
        0xFB,                    // loop: EI
        0x21, 0x00, 0x90,        // LD HL,9000h
        0x11, 0x00, 0xA0,        // LD DE,A000h
        0x01, 0x00, 0x10,        // LD BC,1000h
        0xED, 0xB0,              // LDIR
        0xDD, 0x23,              // INC IX
        0x76,                    // HALT
        0x18, 0xEF,              // JR loop
    };
    const uint8_t handler[] = {0xF5, 0xFD, 0x23, 0x3E, 0x0A, 0xD3, 0x03,
                               0x3E, 0x0E, 0xD3, 0x03, 0xF1, 0xFB, 0xC9};
    std::memcpy(rom.data(), main, sizeof main);
    std::memcpy(rom.data() + 0x38, handler, sizeof handler);
    for (uint32_t i = 0; i < 0x1000; ++i) ram[0x1000 + i] = uint8_t(i * 7);
    for (uint64_t budget : {uint64_t(45'000), uint64_t(1'000'003), uint64_t(2'345'678)}) {
        SetUp();
        for (uint32_t i = 0; i < 0x1000; ++i) ram[0x1000 + i] = uint8_t(i * 7);
        compare(rom, budget, "LDIR and HALT");
    }
}

}  // namespace
