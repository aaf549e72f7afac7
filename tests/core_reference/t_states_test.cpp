// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The T-states that the counting run loops add, against libz80ex's own count (z80ex_step returns
// the T-states of each step): every documented opcode of the main, CB, ED, DD and FD tables and
// of the DD CB / FD CB group, each from states in which every conditional goes both ways (F all
// clear and all set, B 1 and 3 for DJNZ), the repeating block instructions ending and repeating
// (and CPIR matching), once where the instruction lies whole in ROM and once where it begins in
// the last byte of RAM and goes on in ROM page 0 (the run loop's array-end path). runCpuFor runs
// a repeating block instruction whole, and is compared with the sum of z80ex's passes;
// runTimedCpuFor runs one pass, compared with one. The benchmark's workload is compared as a
// whole program, and so is the acceptance of a mode-1 interrupt.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/workload_image.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "core/t_states.h"
#include "core/timed_run_loop.h"
#include "tests/core/documented_opcodes.h"
#include "tests/core_reference/port_traffic.h"
#include "tests/core_reference/reference_cpu.h"

namespace {

// The T-states of one whole instruction in z80ex (its prefixes are steps of their own).
unsigned stepReferenceCounting(ReferenceCpu& reference) {
    unsigned t = 0;
    do t += unsigned(z80ex_step(reference.machine.cpu));
    while (z80ex_last_op_type(reference.machine.cpu) != 0);
    return t;
}

struct MachineState {
    const char* name;
    uint8_t f, a;
    uint16_t bc;
};

// F clear and set turn every condition both ways; B = 1 ends DJNZ, B = 3 repeats it; BC = 0x0101
// ends every block instruction at its first pass, 0x0303 repeats it; A = 0 makes CPIR match the
// zero bytes of RAM at its first pass, A = 0x55 never.
constexpr MachineState states[] = {
    {"F=00 BC=0101", 0x00, 0x55, 0x0101},
    {"F=FF BC=0303", 0xFF, 0x55, 0x0303},
    {"F=00 BC=0303 A=00", 0x00, 0x00, 0x0303},
};

struct Instruction {
    std::string name;
    std::vector<uint8_t> bytes;
    bool repeating;
};

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char part[4];
    for (uint8_t b : bytes) {
        std::snprintf(part, sizeof part, "%02X ", b);
        text += part;
    }
    return text;
}

// Every documented instruction with its operands: d = 0 (a relative jump taken lands where the
// one not taken does, so only the count tells them apart), nn = 0x9000.
std::vector<Instruction> documentedInstructions() {
    std::vector<Instruction> all;
    auto add = [&](std::vector<uint8_t> bytes, bool repeating = false) {
        while (bytes.size() < 4) bytes.push_back(bytes.size() == 2 ? 0x90 : 0x00);
        all.push_back({hex(bytes), bytes, repeating});
    };
    for (unsigned op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) continue;
        add({uint8_t(op), 0x00});
    }
    for (unsigned op = 0; op < 256; ++op)
        if (documentedCb()[op]) add({0xCB, uint8_t(op)});
    for (unsigned op = 0; op < 256; ++op)
        if (documentedEd()[op]) add({0xED, uint8_t(op)}, (op & 0xF4) == 0xB0);
    for (uint8_t prefix : {0xDD, 0xFD}) {
        for (unsigned op = 0; op < 256; ++op)
            if (documentedIndex()[op] && op != 0xCB && op != 0xDD && op != 0xFD)
                add({prefix, uint8_t(op), 0x00});
        for (unsigned op = 0; op < 256; ++op)
            if (documentedIndexedBit()[op]) add({prefix, 0xCB, 0x00, uint8_t(op)});
    }
    return all;
}

class TStates : public ::testing::Test {
protected:
    ReferenceCpu reference;

    void SetUp() override {
        resetCore();
        ASSERT_TRUE(createReferenceCpu(reference));
    }
    void TearDown() override { destroyReferenceCpu(reference); }

    // The instruction at address on both processors, from the state, RAM zero.
    void prepare(uint16_t address, const Instruction& instruction, const MachineState& state) {
        std::memset(ram, 0, ramSize);
        std::memset(romImage, 0, romSize);
        uint16_t at = address;
        for (uint8_t b : instruction.bytes) {
            if (at & 0x8000) ram[at & 0x7FFF] = b;
            else romImage[at] = b;
            at = uint16_t(at + 1);
        }
        std::memcpy(reference.machine.ram, ram, ramSize);
        regs = {};
        regs.f = state.f;
        regs.a = state.a;
        setBc(state.bc);
        setDe(0xA000);
        setHl(0x9000);
        regs.ix = regs.iy = 0x9100;
        regs.sp = 0xF000;
        regs.pc = address;
        regs.interruptByte = 0x02;  // IM 1, interrupts disabled
        romPage = 0;
        corePorts.reset(1);
        clearTimedCpuState();

        Z80EX_CONTEXT* cpu = reference.machine.cpu;
        z80ex_reset(cpu);
        z80ex_set_reg(cpu, regAF, makeWord(state.a, state.f));
        z80ex_set_reg(cpu, regBC, state.bc);
        z80ex_set_reg(cpu, regDE, 0xA000);
        z80ex_set_reg(cpu, regHL, 0x9000);
        z80ex_set_reg(cpu, regIX, 0x9100);
        z80ex_set_reg(cpu, regIY, 0x9100);
        z80ex_set_reg(cpu, regSP, 0xF000);
        z80ex_set_reg(cpu, regPC, address);
        z80ex_set_reg(cpu, regIM, 1);
        reference.machine.romPage = 0;
        reference.ports.reset(1);
    }

    // The reference's T-states for the whole instruction (all passes of a repeating one).
    unsigned referenceWhole(const Instruction& instruction, uint16_t address) {
        unsigned t = stepReferenceCounting(reference);
        if (!instruction.repeating) return t;
        while (z80ex_get_reg(reference.machine.cpu, regPC) == address)
            t += stepReferenceCounting(reference);
        return t;
    }
};

TEST_F(TStates, EveryDocumentedInstructionCountsAsZ80exCountsIt) {
    unsigned mismatches = 0;
    // 0x1000: whole in ROM; 0xFFFF: its first byte the last of RAM, the rest in ROM page 0.
    for (uint16_t address : {uint16_t(0x1000), uint16_t(0xFFFF)}) {
        for (const Instruction& instruction : documentedInstructions()) {
            for (const MachineState& state : states) {
                prepare(address, instruction, state);
                uint64_t before = tStates;
                runCpuFor(1);
                unsigned core = unsigned(tStates - before);
                unsigned expected = referenceWhole(instruction, address);
                if (core != expected && ++mismatches <= 20)
                    ADD_FAILURE() << instruction.name << "at " << std::hex << address << std::dec
                                  << " (" << state.name << "): core " << core << ", z80ex "
                                  << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// Under the manual's rules a repeating block instruction is one pass per step.
TEST_F(TStates, EachPassOfABlockInstructionCountsAsZ80exCountsIt) {
    unsigned compared = 0;
    for (const Instruction& instruction : documentedInstructions()) {
        if (!instruction.repeating) continue;
        for (const MachineState& state : states) {
            prepare(0x1000, instruction, state);
            for (int pass = 0; pass < 3; ++pass) {
                uint64_t before = tStates;
                ASSERT_EQ(runTimedCpuFor(1), 0);
                unsigned core = unsigned(tStates - before);
                EXPECT_EQ(core, stepReferenceCounting(reference))
                    << instruction.name << "(" << state.name << ") pass " << pass;
                EXPECT_EQ(regs.pc, z80ex_get_reg(reference.machine.cpu, regPC));
                EXPECT_EQ(bc(), z80ex_get_reg(reference.machine.cpu, regBC));
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 8u * 3 * 3);
}

// HALT, then the halted processor's cycles and the acceptance of a mode-1 interrupt.
TEST_F(TStates, HaltAndInterruptAcceptanceCountAsZ80exCountsThem) {
    Instruction halt{"HALT", {0x76, 0x00, 0x00, 0x00}, false};
    prepare(0x1000, halt, states[0]);
    regs.interruptByte |= iff1Bit;
    z80ex_set_reg(reference.machine.cpu, regIFF1, 1);
    z80ex_set_reg(reference.machine.cpu, regIFF2, 1);

    // HALT and two halted cycles: the budget ends on a cycle's boundary.
    uint64_t before = tStates;
    ASSERT_EQ(runTimedCpuFor(12), 0);
    EXPECT_TRUE(cpuHalted);
    unsigned expected = 0;
    for (int k = 0; k < 3; ++k) expected += stepReferenceCounting(reference);
    EXPECT_EQ(tStates - before, expected);

    // The interrupt: accepted, which spends the budget of 1.
    interruptLine = true;
    before = tStates;
    ASSERT_EQ(runTimedCpuFor(1), 0);
    interruptLine = false;
    expected = unsigned(z80ex_int(reference.machine.cpu));
    EXPECT_EQ(expected, interruptAcceptanceTStates);
    EXPECT_EQ(tStates - before, expected);
    EXPECT_FALSE(cpuHalted);
    EXPECT_EQ(regs.pc, z80ex_get_reg(reference.machine.cpu, regPC));
    EXPECT_EQ(readWord(regs.sp), 0x1001);  // the address after the HALT
}

// The workload (bench/workload.asm) under both counting loops against z80ex's sum of the same
// run: the same T-states and the same RAM (runTimedCpuFor runs its block instructions pass by
// pass).
TEST_F(TStates, TheWorkloadTakesAsManyTStatesAsInZ80ex) {
    for (bool timed : {false, true}) {
        resetCore();
        uint32_t x = 7;
        for (uint8_t& b : romImage) b = uint8_t((x = x * 69069u + 1u) >> 24);
        std::memcpy(ram + (workloadOrigin & 0x7FFF), workloadImage, workloadImageSize);
        ram[workloadPasses & 0x7FFF] = 2;
        std::memcpy(reference.machine.ram, ram, sizeof reference.machine.ram);
        regs.pc = workloadOrigin;
        romPage = 1;
        corePorts.reset(1);
        constexpr uint64_t unbounded = UINT64_MAX / 2;
        ASSERT_EQ(timed ? runTimedCpuFor(unbounded) : runCpuFor(unbounded), 5);  // ED 00
        const uint64_t core = tStates;

        z80ex_reset(reference.machine.cpu);
        for (Z80_REG_T r : {regAF, regBC, regDE, regHL, regAF_, regBC_, regDE_, regHL_, regIX,
                            regIY, regSP, regI, regR, regIM, regIFF1, regIFF2})
            z80ex_set_reg(reference.machine.cpu, r, 0);
        z80ex_set_reg(reference.machine.cpu, regPC, workloadOrigin);
        reference.machine.romPage = 1;
        reference.ports.reset(1);
        uint64_t expected = 0;
        // Up to the final OUT (0FFh),A, the OUT included; the core counts nothing for ED 00.
        while (reference.ports.count == 0) expected += stepReferenceCounting(reference);
        EXPECT_EQ(core, expected) << (timed ? "runTimedCpuFor" : "runCpuFor");
        EXPECT_GT(core, 900'000u);
        EXPECT_EQ(std::memcmp(ram, reference.machine.ram, ramSize), 0);
        EXPECT_EQ(ram[workloadPrimes & 0x7FFF], 172);
    }
}

}  // namespace
