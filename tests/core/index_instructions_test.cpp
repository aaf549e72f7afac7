// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The DD and FD tables: every test runs with both prefixes, so the IX and IY forms must agree.
// Effective addresses, the memory map under (IX+d), the 16-bit forms, the indexed bit group
// against the CB forms on (HL), and prefix restarts through the run loop.
#include "tests/core/cpu_fixture.h"

#include <vector>

#include "core/alu.h"
#include "core/dispatch.h"

namespace {

using IndexTest = CpuTest;

// Pointers to members let one test body drive either register. The prefix decides which one the
// instruction uses, index names it, and other is the one it must leave alone.
struct IndexForm {
    const char* name;
    uint8_t prefix;
    uint16_t RegisterBlock::*index;
    uint16_t RegisterBlock::*other;
};
constexpr IndexForm indexForms[] = {
    {"IX", 0xDD, &RegisterBlock::ix, &RegisterBlock::iy},
    {"IY", 0xFD, &RegisterBlock::iy, &RegisterBlock::ix},
};

constexpr uint16_t codeAt = 0x0200;  // code runs from ROM page 0

// Gives each 8-bit register its own value, so that a mixed-up register changes a result. It
// overwrites F and HL but not IX, IY or PC, so a test that needs a particular F or HL must set it
// after this call.
void distinctRegisters() {
    regs.a = 0xA1;
    regs.f = 0x28;
    setBc(0xB2C3);
    setDe(0xD4E5);
    setHl(0x4817);
    regs.sp = 0xE000;
}

// The displacement is signed and the sum wraps at 16 bits: 0xFFF0 + 0x20 gives 0x0010, and 0x0002
// with 0xFB, which is -5, gives 0xFFFD.
TEST_F(IndexTest, EffectiveAddressWrapsAndReadsThroughTheMap) {
    struct Case {
        const char* what;
        uint16_t index;
        uint8_t d;
        uint16_t address;
    } const cases[] = {
        {"wraps upwards into ROM page 0", 0xFFF0, 0x20, 0x0010},
        {"wraps downwards into RAM", 0x0002, 0xFB, 0xFFFD},
        {"falls back into the paged ROM", 0x8000, 0x80, 0x7F80},
        {"largest positive displacement", 0x1234, 0x7F, 0x12B3},
        {"largest negative displacement", 0x1234, 0x80, 0x11B4},
        {"crosses into RAM", 0x7FFF, 0x01, 0x8000},
    };
    for (const IndexForm& form : indexForms)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ": " << c.what);
            SetUp();
            // Page 5 is needed for the row at 0x7F80, which lies in the paged window, and must be
            // selected before the byte is placed there.
            romPage = 5;
            place(c.address, {0xC4});
            distinctRegisters();
            regs.*form.index = c.index;
            // A value unlike any index in the table, so that a handler using the wrong register
            // computes another address.
            regs.*form.other = 0x5555;
            RegisterBlock want = regs;
            want.a = 0xC4;
            want.pc = codeAt + 3;
            run(codeAt, {form.prefix, 0x7E, c.d});  // LD A,(IX+d)
            EXPECT_EQ(regs, want);
        }
}

TEST_F(IndexTest, StoresThroughTheIndexLandInRam) {
    struct Case {
        const char* what;
        uint16_t index;
        uint8_t d;
        uint16_t address;
    } const cases[] = {
        {"RAM, negative displacement", 0x9000, 0xFE, 0x8FFE},
        {"ROM page 0", 0x0005, 0x10, 0x0015},
        {"paged ROM", 0x4000, 0x7F, 0x407F},
        {"wraps to 0x0000", 0xFFFF, 0x01, 0x0000},
    };
    for (const IndexForm& form : indexForms)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ": " << c.what);
            SetUp();
            // For a ROM target 0x99 is the byte that must survive. For a RAM target the store
            // replaces it.
            place(c.address, {0x99});
            regs.*form.index = c.index;
            RegisterBlock want = regs;
            want.pc = codeAt + 4;
            run(codeAt, {form.prefix, 0x36, c.d, 0x42});  // LD (IX+d),n: d before n
            EXPECT_EQ(regs, want);
            // Stores ignore the ROM and land at the address & 0x7FFF: 0x8FFE goes to offset 0x0FFE
            // and 0x407F to 0x407F.
            EXPECT_EQ(ram[c.address & 0x7FFF], 0x42);
            if (c.address < 0x8000) {
                EXPECT_EQ(readByte(c.address), 0x99);  // ROM unchanged
            }
        }
}

// LD r,(IX+d): 46+8r; LD (IX+d),r: 70+r. H and L are the real H and L, never halves of IX.
TEST_F(IndexTest, LoadsAndStoresOfEveryRegister) {
    // The order is the register number in the opcode. Slot 6 would be memory itself, and both 0x46
    // + 8 * 6 and 0x70 + 6 are 0x76, which is HALT, so the loop skips it and never follows the
    // null entry.
    uint8_t RegisterBlock::*const registers[8] = {
        &RegisterBlock::b, &RegisterBlock::c, &RegisterBlock::d, &RegisterBlock::e,
        &RegisterBlock::h, &RegisterBlock::l, nullptr,           &RegisterBlock::a};
    for (const IndexForm& form : indexForms)
        for (unsigned r = 0; r < 8; ++r) {
            if (r == 6) continue;
            SCOPED_TRACE(testing::Message() << form.name << ", register " << r);
            SetUp();
            distinctRegisters();
            regs.*form.index = 0x9100;
            // The displacement 0xFD is -3, so the load reads address 0x90FD, which is RAM offset
            // 0x10FD.
            ram[0x1100 - 3] = 0x6D;
            RegisterBlock want = regs;
            want.*registers[r] = 0x6D;
            want.pc = codeAt + 3;
            run(codeAt, {form.prefix, uint8_t(0x46 + 8 * r), 0xFD});
            EXPECT_EQ(regs, want);

            SetUp();
            distinctRegisters();
            regs.*form.index = 0x9100;
            want = regs;
            want.pc = codeAt + 3;
            run(codeAt, {form.prefix, uint8_t(0x70 + r), 0x22});
            EXPECT_EQ(regs, want);
            // The comparison above has shown the registers unchanged, so regs still holds the
            // value that was stored. For r = 4 that is H = 0x48 and not a half of the index
            // register.
            EXPECT_EQ(ram[0x1122], regs.*registers[r]);
        }
}

// INC of 0x7F overflows to 0x80 and sets S, H and P/V; with C kept that is 0x95. DEC of 0x10
// borrows from the high digit, so H and N give 0x12. C is never computed, only carried over.
TEST_F(IndexTest, IncrementAndDecrementOfAnIndexedByte) {
    struct Case {
        const char* what;
        uint8_t op;
        uint16_t address;
        uint8_t value, f, result, fOut;
    } const cases[] = {
        {"INC 0x7F with C set", 0x34, 0x9020, 0x7F, 0x01, 0x80, 0x95},
        {"DEC 0x00", 0x35, 0x9020, 0x00, 0x00, 0xFF, 0x92},
        {"DEC 0x01 with C set", 0x35, 0x9020, 0x01, 0xFF, 0x00, 0x43},
        {"INC of a ROM byte", 0x34, 0x0120, 0x41, 0x00, 0x42, 0x00},
        {"DEC of a paged ROM byte", 0x35, 0x4020, 0x10, 0x00, 0x0F, 0x12},
    };
    for (const IndexForm& form : indexForms)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ": " << c.what);
            SetUp();
            place(c.address, {c.value});
            // The index is placed 0x20 below the target so that the fixed displacement of 0x20
            // reaches it.
            regs.*form.index = uint16_t(c.address - 0x20);
            regs.f = c.f;
            run(codeAt, {form.prefix, c.op, 0x20});
            EXPECT_EQ(ram[c.address & 0x7FFF], c.result);
            EXPECT_EQ(regs.f, c.fOut);
            EXPECT_EQ(regs.pc, codeAt + 3);
            if (c.address < 0x8000) {
                // The new value went to RAM at the same address, while reading through the map
                // still yields the old ROM byte.
                EXPECT_EQ(readByte(c.address), c.value);
            }
        }
}

// The indexed forms give exactly what the unprefixed (HL) forms give with HL = ea: the eight
// operations on A (86+8y), LD A,(HL), INC and DEC (HL).
TEST_F(IndexTest, IndexedFormsAgreeWithTheHlForms) {
    // The list holds the eight operations on A, then the load, then INC and DEC. Both values of F
    // are tried because ADC and SBC take C as an input and INC and DEC must keep it.
    const uint8_t hlForms[] = {0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE, 0x7E, 0x34, 0x35};
    const uint8_t values[] = {0x00, 0x01, 0x0F, 0x7F, 0x80, 0xFF};
    const uint8_t accumulators[] = {0x00, 0x10, 0x7F, 0x80, 0xFF};
    for (const IndexForm& form : indexForms)
        for (uint8_t op : hlForms)
            for (uint8_t v : values)
                for (uint8_t a : accumulators)
                    for (uint8_t f : {0x00, 0xFF}) {
                        SCOPED_TRACE(testing::Message()
                                     << form.name << std::hex << " op " << int(op) << " v "
                                     << int(v) << " a " << int(a) << " f " << int(f));
                        SetUp();
                        ram[0x1234] = v;
                        regs.a = a;
                        regs.f = f;
                        setHl(0x9234);
                        run(codeAt, {op});
                        // The (HL) run is the reference, so its results are saved before SetUp
                        // clears the way for the indexed run. The test pins agreement between the
                        // two forms, not absolute values.
                        uint8_t wantA = regs.a, wantF = regs.f, wantMemory = ram[0x1234];

                        SetUp();
                        // The memory byte has to be written again, because INC and DEC changed it
                        // in the first run.
                        ram[0x1234] = v;
                        regs.a = a;
                        regs.f = f;
                        // The displacement 0xB4 is -0x4C, so 0x9280 leads back to 0x9234, the
                        // address that HL held in the first run.
                        regs.*form.index = 0x9280;
                        run(codeAt, {form.prefix, op, 0xB4});
                        EXPECT_EQ(regs.a, wantA);
                        EXPECT_EQ(regs.f, wantF);
                        EXPECT_EQ(ram[0x1234], wantMemory);
                        EXPECT_EQ(regs.pc, codeAt + 3);
                    }
}

// ADD IX,rr: 09, 19, 29 (IX itself), 39. C from bit 15, N cleared, all else kept; HL untouched.
TEST_F(IndexTest, AddToTheIndexRegister) {
    struct Case {
        const char* what;
        uint8_t op;
        uint16_t index, operand;
        uint8_t f;
        uint16_t result;
        uint8_t fOut;
    } const cases[] = {
        {"ADD SP with carry, F kept", 0x39, 0x8000, 0x8001, 0xFF, 0x0001, 0xFD},
        {"ADD BC: no half carry", 0x09, 0x0FFF, 0x0001, 0x00, 0x1000, 0x00},
        {"ADD DE to zero: Z not set", 0x19, 0xFFFF, 0x0001, 0x02, 0x0000, 0x01},
        {"ADD itself", 0x29, 0x8001, 0x0000, 0xC3, 0x0002, 0xC1},
    };
    for (const IndexForm& form : indexForms)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ": " << c.what);
            SetUp();
            // HL holds a value that would spoil the sum if opcode 0x29 added HL instead of the
            // index: 0x8001 + 0x7777 is 0xF778, not the expected 0x0002.
            setHl(0x7777);
            setBc(c.operand);
            setDe(c.operand);
            regs.sp = c.operand;
            regs.*form.index = c.index;
            regs.*form.other = 0x3333;
            regs.f = c.f;
            RegisterBlock want = regs;
            want.*form.index = c.result;
            want.f = c.fOut;
            want.pc = codeAt + 2;
            run(codeAt, {form.prefix, c.op});
            EXPECT_EQ(regs, want);
        }
}

TEST_F(IndexTest, SixteenBitLoadsIncrementsAndStack) {
    for (const IndexForm& form : indexForms) {
        SCOPED_TRACE(form.name);
        // The reference points into the global register block, so it still names the right
        // register after each SetUp below.
        uint16_t& index = regs.*form.index;
        const uint8_t p = form.prefix;

        SetUp();
        run(codeAt, {p, 0x21, 0x34, 0x12});  // LD IX,nn
        EXPECT_EQ(index, 0x1234);
        EXPECT_EQ(regs.pc, codeAt + 4);

        SetUp();
        index = 0xBEEF;
        run(codeAt, {p, 0x22, 0x00, 0x30});  // LD (nn),IX at a ROM address: into RAM
        EXPECT_EQ(ram[0x3000], 0xEF);
        EXPECT_EQ(ram[0x3001], 0xBE);
        EXPECT_EQ(romImage[0x3000], 0x00);

        SetUp();
        romPage = 6;
        // The page is chosen first, then the word is placed low byte first, so 0xCD, 0xAB loads as
        // 0xABCD.
        place(0x5000, {0xCD, 0xAB});
        run(codeAt, {p, 0x2A, 0x00, 0x50});  // LD IX,(nn) from the paged ROM
        EXPECT_EQ(index, 0xABCD);
        EXPECT_EQ(regs.pc, codeAt + 4);

        SetUp();
        index = 0xFFFF;
        regs.f = 0x00;
        run(codeAt, {p, 0x23});  // INC IX wraps, flags unchanged
        EXPECT_EQ(index, 0x0000);
        EXPECT_EQ(regs.f, 0x00);
        // There is no SetUp in between: DEC starts from the 0x0000 that INC has just left.
        run(codeAt, {p, 0x2B});  // DEC IX wraps back
        EXPECT_EQ(index, 0xFFFF);
        EXPECT_EQ(regs.f, 0x00);

        SetUp();
        index = 0x8765;
        run(codeAt, {p, 0xF9});  // LD SP,IX
        EXPECT_EQ(regs.sp, 0x8765);

        SetUp();
        index = 0x1234;
        // SP is lowered before the bytes are written, so it wraps to 0xFFFE. The high byte goes to
        // 0xFFFF and the low byte to 0xFFFE, the last two bytes of RAM.
        regs.sp = 0x0000;
        run(codeAt, {p, 0xE5});  // PUSH IX below 0x0000
        EXPECT_EQ(regs.sp, 0xFFFE);
        EXPECT_EQ(ram[0x7FFE], 0x34);
        EXPECT_EQ(ram[0x7FFF], 0x12);

        SetUp();
        romPage = 2;
        place(0x4000, {0x78, 0x56});
        regs.sp = 0x4000;
        run(codeAt, {p, 0xE1});  // POP IX from the paged ROM
        EXPECT_EQ(index, 0x5678);
        EXPECT_EQ(regs.sp, 0x4002);

        SetUp();
        index = 0x1234;
        regs.sp = 0xF000;
        ram[0x7000] = 0xCD;
        ram[0x7001] = 0xAB;
        regs.f = 0xFF;
        // The exchange works both ways, so the whole register block is compared for one half and
        // the two stack bytes for the other.
        RegisterBlock want = regs;
        want.*form.index = 0xABCD;
        want.pc = codeAt + 2;
        run(codeAt, {p, 0xE3});  // EX (SP),IX: SP and F unchanged
        EXPECT_EQ(regs, want);
        EXPECT_EQ(ram[0x7000], 0x34);
        EXPECT_EQ(ram[0x7001], 0x12);
    }
}

TEST_F(IndexTest, JumpToTheIndexFetchesThroughTheMap) {
    for (const IndexForm& form : indexForms) {
        SCOPED_TRACE(form.name);
        SetUp();
        romPage = 3;
        regs.*form.index = 0x4567;
        run(codeAt, {form.prefix, 0xE9});
        // The jump goes to the value of the index itself; no word is read from memory at that
        // address.
        EXPECT_EQ(regs.pc, 0x4567);
        // PC has to be translated through the selected page as well, or the next fetch would come
        // from the wrong place: 0x4567 is byte 0x0567 of page 3.
        EXPECT_EQ(fetchPointer, romImage + 3 * 0x4000 + 0x0567);
    }
}

// ---- the indexed bit group ------------------------------------------------------------------

std::vector<uint8_t> implementedBitSubOpcodes() {
    std::vector<uint8_t> subs = {0x06, 0x0E, 0x16, 0x1E, 0x26, 0x2E, 0x3E};
    for (unsigned b = 0; b < 8; ++b) {
        subs.push_back(uint8_t(0x46 + 8 * b));
        subs.push_back(uint8_t(0x86 + 8 * b));
        subs.push_back(uint8_t(0xC6 + 8 * b));
    }
    return subs;
}

// CB d xx on (IX+d) gives the result and flags that CB xx gives on (HL) with HL = ea.
TEST_F(IndexTest, IndexedBitGroupAgreesWithTheCbFormsOnHl) {
    const std::vector<uint8_t> subs = implementedBitSubOpcodes();
    ASSERT_EQ(subs.size(), 31u);
    const uint8_t values[] = {0x00, 0x01, 0x80, 0x81, 0x5A, 0xFF};
    for (const IndexForm& form : indexForms)
        for (uint8_t sub : subs)
            for (uint8_t v : values)
                for (uint8_t f : {0x00, 0x01, 0xFE, 0xFF}) {
                    SCOPED_TRACE(testing::Message() << form.name << std::hex << " sub " << int(sub)
                                                    << " v " << int(v) << " f " << int(f));
                    SetUp();
                    distinctRegisters();
                    ram[0x1010] = v;
                    // F is set after distinctRegisters(), which would overwrite it, and so is HL
                    // below. The four values of F try C both ways, for the rotates that shift it
                    // in, against clear and set other bits.
                    regs.f = f;
                    setHl(0x9010);
                    run(codeAt, {0xCB, sub});
                    uint8_t wantF = regs.f, wantMemory = ram[0x1010];

                    SetUp();
                    distinctRegisters();
                    ram[0x1010] = v;
                    regs.f = f;
                    // The displacement 0x80 is -128, so the address is 0x9010. HL keeps 0x4817 in
                    // this run, so a handler that fell back on HL would miss the byte under test.
                    regs.*form.index = 0x9090;
                    RegisterBlock want = regs;
                    want.f = wantF;
                    want.pc = codeAt + 4;
                    run(codeAt, {form.prefix, 0xCB, 0x80, sub});  // ea = 0x9010
                    // The result may go to memory only: with the registers all different from the
                    // start, a stray copy into one of them fails here.
                    EXPECT_EQ(regs, want);
                    EXPECT_EQ(ram[0x1010], wantMemory);
                }
}

TEST_F(IndexTest, IndexedRotateOfARomByteStoresIntoRam) {
    for (const IndexForm& form : indexForms) {
        SCOPED_TRACE(form.name);
        SetUp();
        romImage[0x0105] = 0x81;
        regs.*form.index = 0x0100;
        run(codeAt, {form.prefix, 0xCB, 0x05, 0x06});  // RLC (IX+5)
        // RLC moves bit 7 of 0x81 into both C and bit 0, which gives 0x03. The rotated byte goes
        // to RAM and the ROM keeps its own.
        EXPECT_EQ(ram[0x0105], 0x03);
        EXPECT_EQ(romImage[0x0105], 0x81);
        EXPECT_EQ(regs.f, 0x05);  // C, even parity
        EXPECT_EQ(regs.pc, codeAt + 4);

        SetUp();
        romImage[0x0105] = 0x01;
        regs.*form.index = 0x0100;
        run(codeAt, {form.prefix, 0xCB, 0x05, 0x46});  // BIT 0,(IX+5) only reads
        // Bit 0 is set, so Z stays clear and H is the one flag raised. The RAM byte below must
        // still be 0, because a BIT that wrote its operand back would leave 0x01 there.
        EXPECT_EQ(regs.f, 0x10);
        EXPECT_EQ(ram[0x0105], 0x00);
    }
}

// ---- prefix restarts through the run loop -------------------------------------------------

// In a run of DD and FD bytes only the last one counts. Each program ends with the illegal
// ED 00 so that runCpu returns.
TEST_F(IndexTest, APrefixAfterAPrefixRestartsTheInstruction) {
    struct Case {
        const char* what;
        uint8_t first, second;
        uint16_t ix, iy;
    } const cases[] = {
        {"DD DD 21 loads IX", 0xDD, 0xDD, 0x1234, 0x5555},
        {"FD DD 21 loads IX", 0xFD, 0xDD, 0x1234, 0x5555},
        {"DD FD 21 loads IY", 0xDD, 0xFD, 0x5555, 0x1234},
        {"FD FD 21 loads IY", 0xFD, 0xFD, 0x5555, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        regs.ix = 0x5555;
        regs.iy = 0x5555;
        place(0x8000, {c.first, c.second, 0x21, 0x34, 0x12, 0xED, 0x00});
        // Just PC is set, without jumpTo(), so runCpu has to work out its own fetch position from
        // it.
        regs.pc = 0x8000;
        EXPECT_EQ(runCpu(), ControlIllegalOpcode);
        EXPECT_EQ(regs.ix, c.ix);
        EXPECT_EQ(regs.iy, c.iy);
        // Five bytes of program and the two bytes of ED 00 put PC at 0x8007: it stops after the
        // illegal instruction, not on it.
        EXPECT_EQ(regs.pc, 0x8007);
    }

    // Three prefixes: still only the last counts.
    SetUp();
    place(0x8000, {0xDD, 0xFD, 0xDD, 0x21, 0x34, 0x12, 0xED, 0x00});
    regs.pc = 0x8000;
    EXPECT_EQ(runCpu(), ControlIllegalOpcode);
    EXPECT_EQ(regs.ix, 0x1234);
    EXPECT_EQ(regs.iy, 0x0000);
}

// The dropped prefix is an instruction of its own: a request waiting before it is taken, and
// the second prefix is fetched after the poll that follows the first.
TEST_F(IndexTest, TheDroppedPrefixCountsAsOneInstruction) {
    regs.interruptByte = iff1Bit;
    regs.sp = 0xF000;
    place(0x8000, {0xDD, 0xFD, 0x21, 0x34, 0x12});
    // The interrupt handler is the illegal instruction itself, so runCpu returns as soon as it has
    // accepted the request and jumped to 0x0038.
    place(0x0038, {0xED, 0x00});
    jumpTo(0x8000);
    stepCpu();  // DD FD: restarts at the FD
    EXPECT_EQ(regs.pc, 0x8001);
    // The request is raised between the two prefixes, with IFF1 already set. Accepting it pushes
    // the address of the FD.
    controlWord = ControlInterrupt;
    EXPECT_EQ(runCpu(), ControlIllegalOpcode);  // accepted before FD 21 runs
    // The pushed word is 0x8001, low byte first, at 0xEFFE. Had FD 21 run first, it would be
    // 0x8005 and IY would hold 0x1234.
    EXPECT_EQ(ram[0x6FFE], 0x01);
    EXPECT_EQ(ram[0x6FFF], 0x80);
    EXPECT_EQ(regs.iy, 0x0000);
}

}  // namespace
