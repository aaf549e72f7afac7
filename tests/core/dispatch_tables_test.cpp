// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A walk over all five dispatch tables and the indexed bit group: exactly the undocumented entries
// are illegal, and every illegal one ends the run loop with 5, PC just past the instruction and
// nothing else changed. The documented sets are those of tests/core/documented_opcodes.h.
#include "tests/core/cpu_fixture.h"

#include <cstring>
#include <initializer_list>

#include "core/dispatch.h"
#include "tests/core/documented_opcodes.h"

namespace {

struct ExpectedTable {
    const char* name;
    uint8_t prefix;  // 0 for the main table
    Opcodes illegal;
    size_t illegalCount;
};

std::array<ExpectedTable, 5> expectedTables() {
    return {{
        {"main", 0x00, ~documentedMain(), 0},
        {"CB", 0xCB, ~documentedCb(), 8},
        {"DD", 0xDD, ~documentedIndex(), 214},
        {"ED", 0xED, ~documentedEd(), 200},
        {"FD", 0xFD, ~documentedIndex(), 214},
    }};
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
    EXPECT_EQ(documentedIndexedBit().count(), 31u);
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
    const Opcodes implemented = documentedIndexedBit();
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
