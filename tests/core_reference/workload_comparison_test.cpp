// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The benchmark's workload (bench/workload.asm) as a whole program: two passes through the
// core's run loop and through libz80ex with the same memory map must end with the same RAM,
// the same registers (F but for bits 5 and 3) and the same port traffic. This covers what the
// per-opcode comparison cannot: long runs of dependent instructions, calls and returns across
// the program, and the run loop's own fetch and dispatch.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <cstring>

#include "bench/workload_image.h"
#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "tests/core_reference/port_traffic.h"
#include "tests/core_reference/reference_cpu.h"

namespace {

TEST(ReferenceProgram, WorkloadEndsAlikeOnBothProcessors) {
    resetCore();
    uint32_t x = 7;
    for (uint8_t& b : romImage) b = uint8_t((x = x * 69069u + 1u) >> 24);
    std::memcpy(ram + (workloadOrigin & 0x7FFF), workloadImage, workloadImageSize);
    ram[workloadPasses & 0x7FFF] = 2;
    ReferenceCpu reference;
    ASSERT_TRUE(createReferenceCpu(reference));
    std::memcpy(reference.machine.ram, ram, sizeof reference.machine.ram);

    regs.pc = workloadOrigin;
    romPage = 1;
    corePorts.reset(1);
    ASSERT_EQ(runCpu(), ControlIllegalOpcode) << "PC " << std::hex << regs.pc;

    z80ex_reset(reference.machine.cpu);
    for (Z80_REG_T r : {regAF, regBC, regDE, regHL, regAF_, regBC_, regDE_, regHL_, regIX, regIY,
                        regSP, regI, regR, regIM, regIFF1, regIFF2})
        z80ex_set_reg(reference.machine.cpu, r, 0);  // as the core's cleared register block
    z80ex_set_reg(reference.machine.cpu, regPC, workloadOrigin);
    reference.machine.romPage = 1;
    reference.ports.reset(1);
    for (unsigned steps = 0; reference.ports.count == 0 && steps < 10'000'000; ++steps)
        stepReference(reference, false);
    ASSERT_EQ(reference.ports.count, 1u) << "z80ex never reached the workload's end";

    EXPECT_TRUE(corePorts == reference.ports)
        << "core " << corePorts.describe() << "; z80ex " << reference.ports.describe();
    auto get = [&](Z80_REG_T r) { return unsigned(z80ex_get_reg(reference.machine.cpu, r)); };
    EXPECT_EQ(regs.pc, uint16_t(get(regPC) + 2));  // the core also fetched the final ED 00
    EXPECT_EQ(af() & 0xFFD7, get(regAF) & 0xFFD7);
    EXPECT_EQ(bc(), get(regBC));
    EXPECT_EQ(de(), get(regDE));
    EXPECT_EQ(hl(), get(regHL));
    EXPECT_EQ(regs.ix, get(regIX));
    EXPECT_EQ(regs.iy, get(regIY));
    EXPECT_EQ(regs.sp, get(regSP));
    EXPECT_EQ(makeWord(regs.bAlt, regs.cAlt), get(regBC_));
    EXPECT_EQ(makeWord(regs.dAlt, regs.eAlt), get(regDE_));
    EXPECT_EQ(makeWord(regs.hAlt, regs.lAlt), get(regHL_));
    unsigned differing = 0, first = 0;
    for (unsigned a = ramSize; a-- > 0;)
        if (ram[a] != reference.machine.ram[a]) ++differing, first = a;
    EXPECT_EQ(differing, 0u) << "first at ram[" << std::hex << first << "]";
    EXPECT_EQ(ram[workloadPrimes & 0x7FFF], 172);  // primes below 1024
    destroyReferenceCpu(reference);
}

}  // namespace
