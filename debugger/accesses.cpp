// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "debugger/accesses.h"

#include "core/memory.h"
#include "core/registers.h"

namespace {

// y is the opcode's condition field: its upper two bits pick the flag, its lowest bit the state
// wanted. For y = 5, 5 >> 1 picks 0x04 (P/V), and the odd y asks for it set; y = 4 asks for it
// clear.
bool conditionHolds(unsigned y) {
    static constexpr uint8_t masks[4] = {0x40, 0x01, 0x04, 0x80};  // Z, C, P/V, S
    bool set = regs.f & masks[y >> 1];
    return (y & 1) ? set : !set;
}

// Gathers the result. No instruction adds more than two entries to out.memory, and add itself
// checks no bound.
struct Collector {
    Accesses out;
    // Describes count bytes, beginning at address and moving by step each time; -1 is for blocks
    // that run downwards.
    void add(uint16_t address, uint32_t count, bool write, int8_t step = 1) {
        out.memory[out.memoryCount++] = {address, count, step, write};
    }
    void push() { add(uint16_t(regs.sp - 2), 2, true); }
    void pop() { add(regs.sp, 2, false); }
};

}  // namespace

// Works out the accesses from the opcode fields and the present registers without executing
// anything. It must be called before the instruction runs: conditions, SP, BC and the pointers are
// read as they stand. Up to four bytes are looked at, so all four must be readable even for a
// shorter instruction.
Accesses instructionAccesses(const uint8_t bytes[4]) {
    Collector c;
    uint8_t op = bytes[0];
    const bool indexed = op == 0xDD || op == 0xFD;
    const uint16_t index = op == 0xDD ? regs.ix : regs.iy;
    unsigned at = 0;  // the opcode byte's position
    if (indexed) {
        op = bytes[1];
        at = 1;
    }
    // (HL) or (IX+d); HL or the index register.
    const uint16_t pointer = indexed ? uint16_t(index + int8_t(bytes[at + 1])) : hl();
    const uint16_t operandWord = uint16_t(bytes[at + 1] | bytes[at + 2] << 8);

    if (bytes[0] == 0xED) {
        const uint8_t sub = bytes[1];
        const unsigned x = sub >> 6, y = (sub >> 3) & 7, z = sub & 7, q = y & 1;
        const uint16_t nn = uint16_t(bytes[2] | bytes[3] << 8);
        if (x == 2 && y >= 4 && z < 4) {
            // An odd y is a decrementing form, y of 6 or 7 a repeating one: ED B8 has y = 7, so it
            // repeats with step -1.
            const int8_t step = (y & 1) ? -1 : 1;
            const bool repeat = y >= 6;
            // The passes: BC for the loads and compares, B for input and output (0 is 65536
            // and 256); a compare ends at the byte that matches A.
            uint32_t passes = 1;
            if (repeat && z < 2) passes = bc() ? bc() : 0x10000;
            if (repeat && z >= 2) passes = regs.b ? regs.b : 0x100;
            // The compare is played through in memory, as its length depends on the data. With HL
            // = 0x9000, step 1 and the first match at 0x9002, k is 2 and passes becomes 3: the
            // matching byte is read too.
            if (z == 1 && repeat)
                for (uint32_t k = 0; k < passes; ++k)
                    if (readByte(uint16_t(hl() + int(k) * step)) == regs.a) {
                        passes = k + 1;
                        break;
                    }
            if (z == 0) c.add(hl(), passes, false, step), c.add(de(), passes, true, step);
            else if (z == 1) c.add(hl(), passes, false, step);
            else if (z == 2) c.out.portRead = regs.c, c.add(hl(), passes, true, step);
            else c.add(hl(), passes, false, step), c.out.portWrite = regs.c;
        } else if (x == 1) {
            if (z == 0) c.out.portRead = regs.c;
            else if (z == 1) c.out.portWrite = regs.c;
            else if (z == 3) c.add(nn, 2, !q);
            else if (z == 5) c.pop();
            else if (z == 7 && (y == 4 || y == 5)) c.add(hl(), 1, false), c.add(hl(), 1, true);
        }
        return c.out;
    }
    if (op == 0xCB) {
        // After DD CB or FD CB the displacement comes before the sub-opcode, hence bytes[3];
        // pointer has already used bytes[2].
        const uint8_t sub = indexed ? bytes[3] : bytes[at + 1];
        // Indexed forms go through memory whatever register the low three bits name.
        if ((sub & 7) == 6 || indexed) {
            c.add(pointer, 1, false);
            if (sub >> 6 != 1) c.add(pointer, 1, true);  // all but BIT write back
        }
        return c.out;
    }
    if (indexed && (op == 0xDD || op == 0xFD)) return c.out;

    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    switch (x) {
    case 0:
        if (z == 2) {
            // q = 0 stores and q = 1 loads, so !q is the write flag: 0x22 writes two bytes at
            // operandWord, 0x3A reads one.
            if (p == 0) c.add(bc(), 1, !q);
            else if (p == 1) c.add(de(), 1, !q);
            else c.add(operandWord, p == 2 ? 2 : 1, !q);
        } else if ((z == 4 || z == 5) && y == 6) {
            c.add(pointer, 1, false);
            c.add(pointer, 1, true);
        } else if (z == 6 && y == 6) {
            c.add(pointer, 1, true);
        }
        break;
    case 1:
        // 0x76 sits where a load from (HL) to (HL) would be; without this exit it would be
        // reported as a read.
        if (y == 6 && z == 6) break;  // HALT
        if (z == 6) c.add(pointer, 1, false);
        else if (y == 6) c.add(pointer, 1, true);
        break;
    case 2:
        if (z == 6) c.add(pointer, 1, false);
        break;
    default:
        switch (z) {
        case 0:
            // An untaken RET cc leaves the stack alone and reports nothing.
            if (conditionHolds(y)) c.pop();
            break;
        case 1:
            if (q == 0 || p == 0) c.pop();  // POP, RET
            break;
        case 3:
            if (y == 2) c.out.portWrite = bytes[at + 1];
            else if (y == 3) c.out.portRead = bytes[at + 1];
            else if (y == 4) c.add(regs.sp, 2, false), c.add(regs.sp, 2, true);
            break;
        case 4:
            if (conditionHolds(y)) c.push();
            break;
        case 5:
            if (q == 0 || p == 0) c.push();  // PUSH, CALL
            break;
        case 7: c.push(); break;
        default: break;
        }
        break;
    }
    return c.out;
}
