// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Differential test of the core against libz80ex: every implemented opcode of the five tables
// and of the DD CB / FD CB group runs from many reproducible random register, memory and port
// states on both processors, and afterwards every register, IFF1, the interrupt mode, RAM, the
// port traffic and PC must agree, and the core must go on fetching where the map puts PC.
//
// Only the core's deliberate departures from a Z80 are masked:
//   - F bits 5 and 3 (never computed here);
//   - H after ADD HL/IX/IY,rr and CCF (kept), after ADC/SBC HL,rr (0); H of DAA, and its C
//     after a subtraction; S and P/V after BIT (kept); all of F after INI, IND, OUTI, OUTD and
//     their repeats;
//   - IFF1 after RETN and RETI (always set here); LD A,R is not compared (A reads 0 here);
//   - R, IFF2 (z80ex's is kept equal to IFF1 so that LD A,I compares), cycles, the halt state
//     and the internal address register, none of which exist here;
//   - a repeating block instruction runs to its end in one step here: z80ex is stepped until
//     PC leaves the instruction.
// HALT and the DD/FD restart are not compared here; their case tests cover them. DAA and the
// immediate ALU operations are also compared from every input.
//
// Layout of each case: the instruction sits in ROM page 0 away from the region ends (so that
// it is fetched the same way by both and no write can change it); the ROM page, the registers,
// the operand bytes and RAM around every address the registers and operands point at are
// random. Every eighth case instead places the instruction across the end of an array where
// sequential fetching and the memory map agree: the end of RAM (on at 0x0000 in ROM page 0),
// the end of ROM page 0 with page 1 selected, and the end of ROM page 7 with page 7 selected
// (on in RAM at 0x8000). A word read whose low byte is the last byte of a region takes its high
// byte from the next byte of the same array here and through the map in z80ex; both agree when
// the first byte of every ROM page and ram[0] hold one common value, which the cases keep.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/alu.h"
#include "core/control_word.h"
#include "core/dispatch.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "tests/core/documented_opcodes.h"
#include "tests/core_reference/port_traffic.h"
#include "tests/core_reference/reference_cpu.h"

namespace {

constexpr unsigned casesPerOpcode = 1000;
constexpr unsigned reportsPerOpcode = 3;

// splitmix64: small, fast and the same on every platform.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return unsigned(next() % n); }
    // A byte, often one of the values at which flags change.
    uint8_t byte() {
        static constexpr uint8_t edges[] = {0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0x99, 0x9A, 0xFF};
        if (below(4) == 0) return edges[below(sizeof edges)];
        return uint8_t(next());
    }
    // A word, sometimes at the ends of the memory regions.
    uint16_t word() {
        static constexpr uint16_t edges[] = {0x0000, 0x0001, 0x3FFE, 0x3FFF, 0x4000,
                                             0x7FFE, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
        if (below(16) == 0) return edges[below(sizeof edges / sizeof edges[0])];
        return makeWord(byte(), byte());
    }
};

enum class Group { Main, Cb, Ed, Dd, Fd, DdCb, FdCb };

const char* groupName(Group group) {
    switch (group) {
    case Group::Main: return "main";
    case Group::Cb: return "CB";
    case Group::Ed: return "ED";
    case Group::Dd: return "DD";
    case Group::Fd: return "FD";
    case Group::DdCb: return "DD CB";
    case Group::FdCb: return "FD CB";
    }
    return "?";
}

// The table whose entry decides whether an opcode is implemented; for the indexed bit groups
// it is the DD or FD table's CB entry, and each sub-opcode is then tried on the core.
const HandlerTable& tableOf(Group group) {
    switch (group) {
    case Group::Main: return mainTable;
    case Group::Cb: return cbTable;
    case Group::Ed: return edTable;
    case Group::Dd:
    case Group::DdCb: return ddTable;
    case Group::Fd:
    case Group::FdCb: return fdTable;
    }
    return mainTable;
}

bool isIndexedBitGroup(Group group) { return group == Group::DdCb || group == Group::FdCb; }

// The Z80 manual's instructions, as this core implements them (tests/core/documented_opcodes.h).
bool isDocumented(Group group, uint8_t op) {
    switch (group) {
    case Group::Main: return documentedMain()[op];
    case Group::Cb: return documentedCb()[op];
    case Group::Ed: return documentedEd()[op];
    case Group::Dd:
    case Group::Fd: return documentedIndex()[op];
    case Group::DdCb:
    case Group::FdCb: return documentedIndexedBit()[op];
    }
    return false;
}

// Opcodes that this test leaves to case tests.
const char* skipReason(Group group, uint8_t op) {
    switch (group) {
    case Group::Main:
        if (op == 0x76) return "HALT";
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) return "prefix";
        return nullptr;
    case Group::Ed: return op == 0x5F ? "LD A,R" : nullptr;
    case Group::Dd:
    case Group::Fd:
        if (op == 0xDD || op == 0xFD) return "prefix restart";
        if (op == 0xCB) return "indexed bit group";
        return nullptr;
    default: return nullptr;
    }
}

bool isRepeatingBlock(Group group, uint8_t op) {
    return group == Group::Ed && (op & 0xF4) == 0xB0;  // B0-B3, B8-BB
}

bool isBlockInputOutput(Group group, uint8_t op) {
    return group == Group::Ed && (op & 0xE6) == 0xA2;  // A2, A3, AA, AB, B2, B3, BA, BB
}

// The flag bits that both processors must agree on after the instruction, given F before it.
uint8_t comparedFlags(Group group, uint8_t op, uint8_t flagsBefore) {
    uint8_t mask = 0xD7;  // bits 5 and 3
    switch (group) {
    case Group::Main:
        if ((op & 0xCF) == 0x09 || op == 0x3F) mask &= uint8_t(~flagH);    // ADD HL,rr; CCF
        if (op == 0x27) mask &= uint8_t(~flagH);                           // DAA
        if (op == 0x27 && (flagsBefore & flagN)) mask &= uint8_t(~flagC);  // DAA after SUB
        break;
    case Group::Dd:
    case Group::Fd:
        if ((op & 0xCF) == 0x09) mask &= uint8_t(~flagH);  // ADD IX,rr
        break;
    case Group::Ed:
        if ((op & 0xC7) == 0x42) mask &= uint8_t(~flagH);  // ADC/SBC HL,rr
        if (isBlockInputOutput(group, op)) mask = 0;
        break;
    case Group::Cb:
    case Group::DdCb:
    case Group::FdCb:
        if ((op & 0xC0) == 0x40) mask &= uint8_t(~(flagS | flagPV));  // BIT
        break;
    }
    return mask;
}

bool comparesIff1(Group group, uint8_t op) {
    return !(group == Group::Ed && (op == 0x45 || op == 0x4D));
}

struct CpuState {
    uint16_t af, bc, de, hl, afAlt, bcAlt, deAlt, hlAlt, ix, iy, sp, pc;
    uint8_t i, iff1, im;
};

CpuState coreState() {
    return {af(),
            bc(),
            de(),
            hl(),
            makeWord(regs.aAlt, regs.fAlt),
            makeWord(regs.bAlt, regs.cAlt),
            makeWord(regs.dAlt, regs.eAlt),
            makeWord(regs.hAlt, regs.lAlt),
            regs.ix,
            regs.iy,
            regs.sp,
            regs.pc,
            regs.i,
            uint8_t(regs.interruptByte & iff1Bit),
            uint8_t((regs.interruptByte & interruptModeMask) >> 1)};
}

void loadCore(const CpuState& s, uint8_t otherInterruptBits) {
    setAf(s.af);
    setBc(s.bc);
    setDe(s.de);
    setHl(s.hl);
    regs.aAlt = uint8_t(s.afAlt >> 8), regs.fAlt = uint8_t(s.afAlt);
    regs.bAlt = uint8_t(s.bcAlt >> 8), regs.cAlt = uint8_t(s.bcAlt);
    regs.dAlt = uint8_t(s.deAlt >> 8), regs.eAlt = uint8_t(s.deAlt);
    regs.hAlt = uint8_t(s.hlAlt >> 8), regs.lAlt = uint8_t(s.hlAlt);
    regs.ix = s.ix;
    regs.iy = s.iy;
    regs.sp = s.sp;
    regs.pc = s.pc;
    regs.i = s.i;
    regs.interruptByte = uint8_t(otherInterruptBits | s.im << 1 | s.iff1);
}

CpuState referenceState(const ReferenceCpu& reference) {
    auto get = [&](Z80_REG_T r) { return z80ex_get_reg(reference.machine.cpu, r); };
    return {get(regAF),         get(regBC),
            get(regDE),         get(regHL),
            get(regAF_),        get(regBC_),
            get(regDE_),        get(regHL_),
            get(regIX),         get(regIY),
            get(regSP),         get(regPC),
            uint8_t(get(regI)), uint8_t(get(regIFF1)),
            uint8_t(get(regIM))};
}

void loadReference(ReferenceCpu& reference, const CpuState& s) {
    Z80EX_CONTEXT* cpu = reference.machine.cpu;
    z80ex_reset(cpu);  // also clears the halt state and the internal address register
    const std::pair<Z80_REG_T, uint16_t> values[] = {
        {regAF, s.af},     {regBC, s.bc},     {regDE, s.de},     {regHL, s.hl}, {regAF_, s.afAlt},
        {regBC_, s.bcAlt}, {regDE_, s.deAlt}, {regHL_, s.hlAlt}, {regIX, s.ix}, {regIY, s.iy},
        {regSP, s.sp},     {regPC, s.pc},     {regI, s.i},       {regR, 0},     {regIM, s.im},
        {regIFF1, s.iff1}, {regIFF2, s.iff1}};
    for (auto [reg, value] : values) z80ex_set_reg(cpu, reg, value);
}

std::string hexByte(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string describe(const CpuState& s) {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X PC=%04X I=%02X IFF1=%u IM=%u "
        "AF'=%04X BC'=%04X DE'=%04X HL'=%04X",
        s.af, s.bc, s.de, s.hl, s.ix, s.iy, s.sp, s.pc, s.i, s.iff1, s.im, s.afAlt, s.bcAlt,
        s.deAlt, s.hlAlt);
    return text;
}

// Inputs that a case takes as given instead of drawing them: AF, and the byte after the opcode.
struct Forced {
    int af = -1;
    int operand = -1;
};

class ReferenceComparison : public ::testing::Test {
protected:
    ReferenceCpu reference;
    uint8_t pageStartByte = 0;

    void SetUp() override {
        resetCore();
        Random random{0xABAC0DE};
        for (uint8_t& b : romImage) b = uint8_t(random.next());
        for (uint8_t& b : ram) b = uint8_t(random.next());
        pageStartByte = romImage[0];
        for (unsigned page = 0; page < 8; ++page) romImage[page * romPageSize] = pageStartByte;
        ASSERT_TRUE(createReferenceCpu(reference));
        std::memcpy(reference.machine.ram, ram, sizeof reference.machine.ram);
    }

    void TearDown() override { destroyReferenceCpu(reference); }

    // Writes the same byte into both copies of RAM.
    void setRam(uint16_t address, uint8_t value) {
        ram[address & 0x7FFF] = value;
        reference.machine.ram[address & 0x7FFF] = value;
    }

    enum class Outcome { Compared, Illegal };

    // Runs one random case. Returns Illegal when the core stops on the opcode as illegal.
    Outcome runCase(Group group, uint8_t op, unsigned caseIndex, unsigned& reports,
                    unsigned& failures, Forced forced = {}) {
        uint64_t seed = uint64_t(group) << 40 | uint64_t(op) << 32 | caseIndex;
        Random random{seed * 0x2545F4914F6CDD1Dull};

        // Where the instruction goes, and the ROM page.
        uint16_t at = uint16_t(0x0100 + random.below(0x3E00));
        uint8_t page = uint8_t(random.below(8));
        bool acrossEnd = caseIndex % 8 == 7;
        if (acrossEnd) {
            // A repeating block instruction with bytes in RAM could overwrite itself, and z80ex
            // refetches it on every pass: those stay in ROM.
            unsigned end = isRepeatingBlock(group, op) ? 0 : random.below(3);
            at = uint16_t((end == 0 ? 0x4000 : end == 1 ? 0x8000 : 0x10000) - 1 - random.below(4));
            if (end == 0) page = 1;
            if (end == 1) page = 7;
        }

        // The instruction and random operand bytes.
        std::array<uint8_t, 6> code{};
        for (uint8_t& b : code) b = random.byte();
        switch (group) {
        case Group::Main: code[0] = op; break;
        case Group::Cb: code[0] = 0xCB, code[1] = op; break;
        case Group::Ed: code[0] = 0xED, code[1] = op; break;
        case Group::Dd: code[0] = 0xDD, code[1] = op; break;
        case Group::Fd: code[0] = 0xFD, code[1] = op; break;
        case Group::DdCb: code[0] = 0xDD, code[1] = 0xCB, code[3] = op; break;
        case Group::FdCb: code[0] = 0xFD, code[1] = 0xCB, code[3] = op; break;
        }
        if (forced.operand >= 0) code[1] = uint8_t(forced.operand);

        CpuState start{};
        for (uint16_t* w : {&start.af, &start.bc, &start.de, &start.hl, &start.afAlt, &start.bcAlt,
                            &start.deAlt, &start.hlAlt, &start.ix, &start.iy, &start.sp})
            *w = random.word();
        if (forced.af >= 0) start.af = uint16_t(forced.af);
        start.pc = at;
        start.i = random.byte();
        start.iff1 = uint8_t(random.below(2));
        start.im = uint8_t(random.below(3));
        uint8_t otherInterruptBits = uint8_t(random.next() & 0xF8);
        if (isRepeatingBlock(group, op)) {
            if (isBlockInputOutput(group, op))
                start.bc = uint16_t((1 + random.below(12)) << 8 | (start.bc & 0xFF));
            else start.bc = uint16_t(1 + random.below(12));
        }

        // Random RAM around every address the instruction may touch.
        uint16_t operandWord1 = makeWord(code[2], code[1]),
                 operandWord2 = makeWord(code[3], code[2]);
        uint16_t bases[] = {start.hl,
                            start.de,
                            start.bc,
                            start.sp,
                            start.ix,
                            start.iy,
                            uint16_t(start.ix + int8_t(code[2])),
                            uint16_t(start.iy + int8_t(code[2])),
                            operandWord1,
                            operandWord2};
        for (uint16_t base : bases)
            for (int k = -20; k <= 20; ++k) setRam(uint16_t(base + k), uint8_t(random.next()));

        // The code, where the map puts it; across an end, the byte that lands at the start of
        // the next region becomes the common first byte of the ROM pages and of RAM.
        for (unsigned k = 0; k < code.size(); ++k) {
            auto address = uint16_t(at + k);
            if (address & 0x8000) setRam(address, code[k]);
            else if (address & 0x4000) romImage[page * romPageSize + (address & 0x3FFF)] = code[k];
            else romImage[address] = code[k];
        }
        uint8_t common = acrossEnd ? code[uint16_t(-at) & 0x3FFF] : pageStartByte;
        for (unsigned p = 0; p < 8; ++p) romImage[p * romPageSize] = common;
        setRam(0x8000, common);

        // The core.
        controlWord = ControlNone;
        loadCore(start, otherInterruptBits);
        romPage = page;
        corePorts.reset(seed);
        jumpTo(start.pc);
        stepCpu();
        if (controlWord.load() == ControlIllegalOpcode) {
            controlWord = ControlNone;
            std::memcpy(ram, reference.machine.ram, sizeof ram);  // undo anything it wrote
            return Outcome::Illegal;
        }
        CpuState ours = coreState();
        uint8_t oursOtherBits = uint8_t(regs.interruptByte & 0xF8);
        // Every placement here is one where sequential fetching and the map agree, so the next
        // instruction must come from where the map puts PC (or, at an array's end, be fetched
        // through the map).
        bool nextFetchAgrees = fetchPointer == translateRead(regs.pc) ||
                               fetchPointer == ram + ramSize || fetchPointer == romImage + romSize;

        // z80ex.
        loadReference(reference, start);
        reference.machine.romPage = page;
        reference.ports.reset(seed);
        stepReference(reference, isRepeatingBlock(group, op));
        CpuState theirs = referenceState(reference);

        std::string differences;
        auto compare = [&](const char* name, unsigned a, unsigned b, unsigned mask = 0xFFFF) {
            if ((a & mask) == (b & mask)) return;
            char item[96];
            std::snprintf(item, sizeof item, "  %s: core %04X, z80ex %04X (compared bits %04X)\n",
                          name, a, b, mask);
            differences += item;
        };
        uint8_t flags = comparedFlags(group, op, uint8_t(start.af));
        compare("F", ours.af & 0xFF, theirs.af & 0xFF, flags);
        compare("A", ours.af >> 8, theirs.af >> 8);
        compare("BC", ours.bc, theirs.bc);
        compare("DE", ours.de, theirs.de);
        compare("HL", ours.hl, theirs.hl);
        compare("AF'", ours.afAlt, theirs.afAlt);
        compare("BC'", ours.bcAlt, theirs.bcAlt);
        compare("DE'", ours.deAlt, theirs.deAlt);
        compare("HL'", ours.hlAlt, theirs.hlAlt);
        compare("IX", ours.ix, theirs.ix);
        compare("IY", ours.iy, theirs.iy);
        compare("SP", ours.sp, theirs.sp);
        compare("PC", ours.pc, theirs.pc);
        compare("I", ours.i, theirs.i);
        if (comparesIff1(group, op)) compare("IFF1", ours.iff1, theirs.iff1);
        compare("IM", ours.im, theirs.im);
        compare("interrupt byte bits 3-7 (kept)", oursOtherBits, otherInterruptBits);
        if (!nextFetchAgrees)
            differences += "  the core's next fetch is not where the map puts PC\n";
        if (std::memcmp(ram, reference.machine.ram, sizeof reference.machine.ram) != 0) {
            unsigned listed = 0;
            for (unsigned a = 0; a < ramSize; ++a) {
                if (ram[a] == reference.machine.ram[a]) continue;
                if (listed++ == 8) {
                    differences += "  ... more RAM bytes differ\n";
                    break;
                }
                char item[80];
                std::snprintf(item, sizeof item, "  ram[%04X] (Z80 %04X): core %02X, z80ex %02X\n",
                              a, a | 0x8000, ram[a], reference.machine.ram[a]);
                differences += item;
            }
        }
        if (!(corePorts == reference.ports))
            differences += "  ports: core " + corePorts.describe() + "; z80ex " +
                           reference.ports.describe() + "\n";

        if (differences.empty()) return Outcome::Compared;
        ++failures;
        if (reports++ < reportsPerOpcode) {
            char mnemonic[64] = "";
            disassembleReference(reference, start.pc, mnemonic, sizeof mnemonic);
            char head[160];
            std::snprintf(head, sizeof head,
                          "%s table, bytes %02X %02X %02X %02X %02X %02X (%s) at %04X, ROM page "
                          "%u, case %u\n",
                          groupName(group), code[0], code[1], code[2], code[3], code[4], code[5],
                          mnemonic, start.pc, page, caseIndex);
            ADD_FAILURE() << head << "  start: " << describe(start)
                          << "\n  core:  " << describe(ours) << "\n  z80ex: " << describe(theirs)
                          << "\n"
                          << differences;
        }
        std::memcpy(reference.machine.ram, ram, sizeof ram);  // go on from the core's memory
        return Outcome::Compared;
    }

    void compareGroup(Group group) {
        const HandlerTable& table = tableOf(group);
        unsigned compared = 0, illegal = 0, skipped = 0, failing = 0;
        std::string missing;
        for (unsigned op = 0; op < 256; ++op) {
            bool implemented = isIndexedBitGroup(group) ? table[0xCB] != &illegalOpcode
                                                        : table[op] != &illegalOpcode;
            if (implemented && skipReason(group, uint8_t(op))) {
                ++skipped;
                continue;
            }
            unsigned reports = 0, failures = 0, illegalCases = 0;
            bool stopsAsIllegal = !implemented;
            for (unsigned k = 0; implemented && k < casesPerOpcode; ++k) {
                if (runCase(group, uint8_t(op), k, reports, failures) != Outcome::Illegal) continue;
                if (k == 0) {  // an illegal sub-opcode of the indexed bit group
                    stopsAsIllegal = true;
                    break;
                }
                ++illegalCases;
            }
            if (illegalCases > 0)
                ADD_FAILURE() << groupName(group) << " " << hexByte(op)
                              << ": the core stops as illegal in some states only (" << illegalCases
                              << " of " << casesPerOpcode << ")";
            if (stopsAsIllegal) {
                ++illegal;
                if (isDocumented(group, uint8_t(op))) {
                    char item[8];
                    std::snprintf(item, sizeof item, " %02X", op);
                    missing += item;
                }
                continue;
            }
            ++compared;
            if (failures > 0) {
                ++failing;
                if (failures > reportsPerOpcode)
                    ADD_FAILURE() << groupName(group) << " " << hexByte(op) << ": " << failures
                                  << " of " << casesPerOpcode << " cases differ (first "
                                  << reportsPerOpcode << " shown)";
            }
        }
        std::printf(
            "[ coverage ] %s: %u opcodes compared in %u states each, %u differing; %u illegal "
            "here, "
            "%u left to case tests\n",
            groupName(group), compared, casesPerOpcode, failing, illegal, skipped);
        std::fflush(stdout);
        EXPECT_TRUE(missing.empty())
            << groupName(group) << ": documented but illegal in the core:" << missing;
    }
};

// DAA from every A with every combination of N, H and C (S, Z and P/V varied).
TEST_F(ReferenceComparison, DaaFromEveryInput) {
    ASSERT_NE(mainTable[0x27], &illegalOpcode);
    unsigned reports = 0, failures = 0, k = 0;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned f : {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13}) {
            runCase(Group::Main, 0x27, k, reports, failures, {int(a << 8 | f | (k & 0xC4)), -1});
            ++k;
        }
    EXPECT_EQ(failures, 0u) << "of " << k << " DAA cases";
}

// ADD, ADC, SUB, SBC, AND, XOR, OR and CP with an immediate operand, from every A and every
// operand, with the carry in set and clear.
TEST_F(ReferenceComparison, ImmediateArithmeticFromEveryInput) {
    unsigned compared = 0, reports = 0, failures = 0;
    for (uint8_t op : {0xC6, 0xCE, 0xD6, 0xDE, 0xE6, 0xEE, 0xF6, 0xFE}) {
        if (mainTable[op] == &illegalOpcode) continue;
        ++compared;
        unsigned k = 0;
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned v = 0; v < 256; ++v)
                for (unsigned carry = 0; carry < 2; ++carry, ++k) {
                    unsigned otherFlags = k * 0x45 & 0xD6;  // varied; none of them is an input
                    runCase(Group::Main, op, k, reports, failures,
                            {int(a << 8 | otherFlags | carry), int(v)});
                }
    }
    EXPECT_EQ(failures, 0u);
    std::printf("[ coverage ] %u immediate ALU operations compared from all 131072 inputs each\n",
                compared);
}

TEST_F(ReferenceComparison, MainTable) { compareGroup(Group::Main); }
TEST_F(ReferenceComparison, CbTable) { compareGroup(Group::Cb); }
TEST_F(ReferenceComparison, EdTable) { compareGroup(Group::Ed); }
TEST_F(ReferenceComparison, DdTable) { compareGroup(Group::Dd); }
TEST_F(ReferenceComparison, FdTable) { compareGroup(Group::Fd); }
TEST_F(ReferenceComparison, DdCbGroup) { compareGroup(Group::DdCb); }
TEST_F(ReferenceComparison, FdCbGroup) { compareGroup(Group::FdCb); }

}  // namespace
