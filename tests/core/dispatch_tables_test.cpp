// A walk over all five dispatch tables and the indexed bit group: exactly the documented entries
// are illegal, and every illegal one ends the run loop with 5, PC just past the instruction and
// nothing else changed. The expected sets are written out as the opcode chart lists them.
#include "tests/core/cpu_fixture.h"

#include <bitset>
#include <cstring>
#include <initializer_list>

#include "core/dispatch.h"

namespace {

using Opcodes = std::bitset<256>;

struct Range {
    unsigned first, last;
};

Opcodes fromRanges(std::initializer_list<Range> ranges) {
    Opcodes set;
    for (Range r : ranges)
        for (unsigned op = r.first; op <= r.last; ++op) set.set(op);
    return set;
}

// Second bytes after DD or FD that carry an instruction (CB leads to the indexed bit group),
// plus DD and FD themselves, which restart the instruction.
Opcodes indexImplemented() {
    Opcodes set = fromRanges({{0x70, 0x75}});
    for (unsigned op : {0x09, 0x19, 0x21, 0x22, 0x23, 0x29, 0x2A, 0x2B, 0x34, 0x35, 0x36, 0x39,
                        0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E, 0x77, 0x86, 0x8E, 0x96, 0x9E,
                        0xA6, 0xAE, 0xB6, 0xBE, 0xCB, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9})
        set.set(op);
    return set;
}

struct ExpectedTable {
    const char* name;
    uint8_t prefix;  // 0 for the main table
    Opcodes illegal;
    size_t illegalCount;
};

std::array<ExpectedTable, 5> expectedTables() {
    Opcodes index = indexImplemented();
    index.set(0xDD);
    index.set(0xFD);
    return {{
        {"main", 0x00, Opcodes{}, 0},
        {"CB", 0xCB, fromRanges({{0x30, 0x37}}), 8},
        {"DD", 0xDD, ~index, 214},
        {"ED", 0xED,
         fromRanges({{0x00, 0x3F}, {0x4C, 0x4C}, {0x4E, 0x4E}, {0x54, 0x55}, {0x5C, 0x5D},
                     {0x63, 0x66}, {0x6B, 0x6E}, {0x70, 0x71}, {0x74, 0x77}, {0x7C, 0x9F},
                     {0xA4, 0xA7}, {0xAC, 0xAF}, {0xB4, 0xB7}, {0xBC, 0xFF}}),
         200},
        {"FD", 0xFD, ~index, 214},
    }};
}

// Sub-opcodes of DD CB d xx that carry an instruction: the rotates and shifts but SLL, BIT, RES
// and SET, all on (IX+d).
Opcodes indexedBitImplemented() {
    Opcodes set;
    for (unsigned op : {0x06, 0x0E, 0x16, 0x1E, 0x26, 0x2E, 0x3E}) set.set(op);
    for (unsigned b = 0; b < 8; ++b) {
        set.set(0x46 + 8 * b);
        set.set(0x86 + 8 * b);
        set.set(0xC6 + 8 * b);
    }
    return set;
}

TEST(DispatchTables, ExactlyTheDocumentedEntriesAreIllegal) {
    const std::array<ExpectedTable, 5> tables = expectedTables();
    ASSERT_EQ(dispatchTables.size(), tables.size());
    for (size_t t = 0; t < tables.size(); ++t) {
        const ExpectedTable& expected = tables[t];
        SCOPED_TRACE(expected.name);
        ASSERT_EQ(expected.illegal.count(), expected.illegalCount);  // the lists themselves
        const HandlerTable& table = *dispatchTables[t];
        for (unsigned op = 0; op < 256; ++op) {
            EXPECT_NE(table[op], nullptr) << std::hex << op;
            EXPECT_EQ(table[op] == &illegalOpcode, expected.illegal[op])
                << expected.name << " " << std::hex << op;
        }
    }
    EXPECT_EQ(indexedBitImplemented().count(), 31u);
}

TEST(DispatchTables, SpecialEntries) {
    EXPECT_EQ(mainTable[0xCB], &prefixCb);
    EXPECT_EQ(mainTable[0xDD], &prefixDd);
    EXPECT_EQ(mainTable[0xED], &prefixEd);
    EXPECT_EQ(mainTable[0xFD], &prefixFd);
    EXPECT_EQ(mainTable[0x76], &halt);
    EXPECT_EQ(mainTable[0xF3], &disableInterrupts);
    EXPECT_EQ(mainTable[0xFB], &enableInterrupts);
    for (unsigned op : {0x00, 0x40, 0x49, 0x52, 0x5B, 0x64, 0x6D, 0x7F})
        EXPECT_EQ(mainTable[op], &stepOverOpcode<&noOperation>) << std::hex << op;
    for (const HandlerTable* table : {&ddTable, &fdTable}) {
        EXPECT_EQ((*table)[0xDD], &restartPrefix);
        EXPECT_EQ((*table)[0xFD], &restartPrefix);
    }
    EXPECT_EQ(edTable[0x46], &setInterruptMode<0>);
    EXPECT_EQ(edTable[0x56], &setInterruptMode<1>);
    EXPECT_EQ(edTable[0x5E], &setInterruptMode<2>);
    EXPECT_EQ(edTable[0x4F], &noOperation);
    EXPECT_EQ(edTable[0x45], edTable[0x4D]);
}

class IllegalOpcodeTest : public CpuTest {
protected:
    // Distinct values everywhere, interrupts disabled; the code goes into RAM at 0x8000.
    void prepare(std::initializer_list<uint8_t> code) {
        SetUp();
        for (uint32_t i = 0; i < ramSize; ++i) ram[i] = uint8_t(i * 13 + 7);
        for (uint32_t i = 0; i < romSize; ++i) romImage[i] = uint8_t(i * 5 + 1);
        regs = {};
        regs.f = 0xD7;
        regs.a = 0xA1;
        setBc(0xB2C3);
        setDe(0xD4E5);
        setHl(0x9617);
        regs.ix = 0x9000;
        regs.iy = 0x9000;
        regs.sp = 0xE000;
        regs.fAlt = 0x11;
        regs.aAlt = 0x22;
        regs.i = 0x3F;
        regs.interruptByte = 0x04;  // IFF1 clear, mode 2
        place(0x8000, code);
        regs.pc = 0x8000;
        before = regs;
        std::memcpy(ramBefore, ram, ramSize);
    }

    // Runs from 0x8000 and expects the run to end with 5 at pc with nothing else changed.
    void expectStoppedUnchanged(uint16_t pc) {
        EXPECT_EQ(runCpu(), ControlIllegalOpcode);
        RegisterBlock want = before;
        want.pc = pc;
        EXPECT_EQ(regs, want);
        EXPECT_EQ(std::memcmp(ramBefore, ram, ramSize), 0) << "RAM changed";
        EXPECT_EQ(portStub.inCount, 0);
        EXPECT_TRUE(portStub.outLog.empty());
    }

    RegisterBlock before{};
    uint8_t ramBefore[ramSize];
};

TEST_F(IllegalOpcodeTest, EveryIllegalEntryEndsTheRunPastBothBytes) {
    const std::array<ExpectedTable, 5> tables = expectedTables();
    for (const ExpectedTable& expected : tables) {
        if (expected.prefix == 0) continue;  // the main table has no illegal entry
        for (unsigned op = 0; op < 256; ++op) {
            if (!expected.illegal[op]) continue;
            SCOPED_TRACE(testing::Message() << expected.name << " " << std::hex << op);
            prepare({expected.prefix, uint8_t(op)});
            expectStoppedUnchanged(0x8002);
        }
    }
}

// DD CB 00 xx with the illegal ED 00 behind it: an illegal sub-opcode stops four bytes past the
// prefix with nothing changed; an implemented one executes and the run stops at ED 00.
TEST_F(IllegalOpcodeTest, IndexedBitGroupSubOpcodes) {
    const Opcodes implemented = indexedBitImplemented();
    for (uint8_t prefix : {0xDD, 0xFD})
        for (unsigned sub = 0; sub < 256; ++sub) {
            SCOPED_TRACE(testing::Message() << std::hex << int(prefix) << " CB 00 " << sub);
            prepare({prefix, 0xCB, 0x00, uint8_t(sub), 0xED, 0x00});
            if (implemented[sub]) {
                EXPECT_EQ(runCpu(), ControlIllegalOpcode);
                EXPECT_EQ(regs.pc, 0x8006);
            } else {
                expectStoppedUnchanged(0x8004);
            }
        }
}

}  // namespace
