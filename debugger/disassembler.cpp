// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "debugger/disassembler.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/dispatch.h"
#include "core/memory.h"

// The operand names of the opcode chart's fields: x = bits 7-6, y = bits 5-3, z = bits 2-0,
// p = bits 5-4, q = bit 3 (the same fields the core's pickers choose their handlers by).

namespace {

// Turns the bytes at an address into one instruction's text, length and flow. disassemble sorts by
// prefix, asks the core's handler tables whether a prefixed opcode is refused, and otherwise lets
// a Decoder build the text from the opcode's bit fields. While decoding, out.length is also the
// read position of the immediate operands: the helpers read there and move it on, so operands must
// be taken in the order of their bytes. formatListingLine joins the result with the address and
// the raw bytes.
const char* const registerNames[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
const char* const pairNames[4] = {"BC", "DE", "HL", "SP"};
const char* const stackPairNames[4] = {"BC", "DE", "HL", "AF"};
const char* const conditionNames[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// The names end in their own separator, so the operand is appended directly.
const char* const aluNames[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,",
                                 "AND ",   "XOR ",   "OR ",  "CP "};
const char* const rotateNames[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
const char* const accumulatorNames[8] = {"RLCA", "RRCA", "RLA", "RRA", "DAA", "CPL", "SCF", "CCF"};
// Rows are y - 4 and columns z: ED B0 has y = 6 and z = 0, which gives LDIR.
const char* const blockNames[4][4] = {{"LDI", "CPI", "INI", "OUTI"},
                                      {"LDD", "CPD", "IND", "OUTD"},
                                      {"LDIR", "CPIR", "INIR", "OTIR"},
                                      {"LDDR", "CPDR", "INDR", "OTDR"}};
const char* const edMiscNames[8] = {"LD I,A", "LD R,A", "LD A,I", "LD A,R", "RRD", "RLD", "", ""};

std::string hex8(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

std::string hex16(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", value);
    return text;
}

// A 16-bit operand: its symbol's name when one is loaded, else the number. Values below 0x100
// keep their number: symbol tables name many small constants (flags, counts) that are no
// address.
std::string word(uint16_t value, const SymbolTable* symbols) {
    if (symbols && value >= 0x100)
        if (const char* name = symbolAt(*symbols, value)) return name;
    return hex16(value);
}

struct Decoder {
    const uint8_t* bytes;
    uint16_t address;
    const SymbolTable* symbols;
    // The index register of a DD or FD prefix ("" for none) and where the opcode byte is.
    const char* index = "";
    unsigned opcodeAt = 0;
    Instruction out;
    std::string text;

    uint8_t byteAt(unsigned k) const { return bytes[k]; }
    // The low byte comes first: 34 12 reads as 0x1234.
    uint16_t wordAt(unsigned k) const { return uint16_t(bytes[k] | bytes[k + 1] << 8); }

    // HL, or the index register in its place.
    std::string hlName() const { return *index ? index : "HL"; }

    // (HL), or (IX+d) with the displacement after the opcode byte.
    std::string memoryOperand() {
        if (!*index) return "(HL)";
        // The displacement is signed and printed as a sign and a magnitude: FE is -2 and shows as
        // (IX-$02), 80 shows as (IX-$80).
        int d = int8_t(byteAt(opcodeAt + 1));
        // Counting the displacement here moves a following immediate past it. In DD 36 05 10 the
        // length goes from 2 to 3, so immediate8 then reads byte 3 and the text is LD
        // (IX+$05),$10.
        out.length = uint8_t(out.length + 1);
        char textD[16];
        std::snprintf(textD, sizeof textD, "(%s%c$%02X)", index, d < 0 ? '-' : '+',
                      unsigned(d < 0 ? -d : d));
        return textD;
    }

    // With an index prefix, r = 6 consumes the displacement byte, so this may be called for it
    // just once per instruction.
    std::string reg(unsigned r) { return r == 6 ? memoryOperand() : registerNames[r]; }
    std::string pair(unsigned p) { return p == 2 ? hlName() : pairNames[p]; }
    std::string stackPair(unsigned p) { return p == 2 ? hlName() : stackPairNames[p]; }

    // The immediate operands follow the opcode (and a displacement, when there is one).
    std::string immediate8() {
        uint8_t n = byteAt(out.length);
        out.length = uint8_t(out.length + 1);
        return hex8(n);
    }
    std::string immediate16() {
        uint16_t nn = wordAt(out.length);
        out.length = uint8_t(out.length + 2);
        return word(nn, symbols);
    }
    // The length is advanced before the sum because the jump counts from the next instruction. 18
    // FE at 8000 has d = -2 and length 2, so its target is 8000 again; the cast wraps the result
    // to 16 bits.
    std::string relativeTarget() {
        int d = int8_t(byteAt(out.length));
        out.length = uint8_t(out.length + 1);
        return word(uint16_t(address + out.length + d), symbols);
    }

    // JP cc,nn and CALL cc,nn.
    void conditional(const char* mnemonic, unsigned y, Flow flow) {
        text = std::string(mnemonic) + conditionNames[y] + ",";
        text += immediate16();
        out.flow = flow;
    }

    void main(uint8_t op);
    void bitOperation(uint8_t op, const std::string& operand);
    void cb(uint8_t op);
    void ed(uint8_t op);
    void indexedBit();
};

// Decodes an opcode of the main chart, plain or after DD or FD. The length starts just past the
// opcode byte, at 1 or 2, and the operand helpers add the rest. C3, for example, splits into x =
// 3, y = 0, z = 3 and becomes JP with a 16-bit operand.
void Decoder::main(uint8_t op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    out.length = uint8_t(opcodeAt + 1);
    switch (x) {
    case 0:
        switch (z) {
        case 0:
            // The comma operator lets a branch set both text and flow without braces.
            if (y == 0) text = "NOP";
            else if (y == 1) text = "EX AF,AF'";
            else if (y == 2) text = "DJNZ " + relativeTarget(), out.flow = Flow::Loop;
            else if (y == 3) text = "JR " + relativeTarget(), out.flow = Flow::Jump;
            else {
                // JR has just the first four conditions, at y = 4 to 7: opcode 20 has y = 4 and is
                // JR NZ, 38 has y = 7 and is JR C.
                text = std::string("JR ") + conditionNames[y - 4] + ",";
                text += relativeTarget();
                out.flow = Flow::Jump;
            }
            break;
        case 1:
            if (q == 0) {
                text = "LD " + pair(p) + ",";
                text += immediate16();
            } else text = "ADD " + hlName() + "," + pair(p);
            break;
        // q = 1 loads from memory and q = 0 stores to it. 2A has p = 2 and q = 1, so it is LD
        // HL,(nn), or LD IX,(nn) after DD.
        case 2: {
            static const char* const indirect[2] = {"(BC)", "(DE)"};
            if (p < 2)
                text = q ? std::string("LD A,") + indirect[p]
                         : std::string("LD ") + indirect[p] + ",A";
            else if (p == 2)
                text = q ? "LD " + hlName() + ",(" + immediate16() + ")"
                         : "LD (" + immediate16() + ")," + hlName();
            else text = q ? "LD A,(" + immediate16() + ")" : "LD (" + immediate16() + "),A";
            break;
        }
        case 3: text = (q ? "DEC " : "INC ") + pair(p); break;
        case 4: text = "INC " + reg(y); break;
        case 5: text = "DEC " + reg(y); break;
        case 6:
            // Two statements, since reg may consume a displacement that must be counted before
            // immediate8 reads. In one expression with +, C++ would not fix which call runs first.
            text = "LD " + reg(y) + ",";
            text += immediate8();
            break;
        default: text = accumulatorNames[y]; break;
        }
        break;
    case 1:
        // The place where LD (HL),(HL) would stand is HALT. In the loads with a memory operand,
        // the other side comes from registerNames, so H and L keep their names under a prefix: DD
        // 66 05 is LD H,(IX+$05).
        if (y == 6 && z == 6) {
            text = "HALT";
            out.flow = Flow::Halt;
        } else if (z == 6) text = std::string("LD ") + registerNames[y] + "," + memoryOperand();
        else if (y == 6) text = "LD " + memoryOperand() + "," + registerNames[z];
        else text = std::string("LD ") + registerNames[y] + "," + registerNames[z];
        break;
    case 2: text = aluNames[y] + reg(z); break;
    default:
        switch (z) {
        case 0:
            // The flow tells the kind of instruction, not whether the condition holds; a step out
            // therefore still compares SP after running it.
            text = std::string("RET ") + conditionNames[y];
            out.flow = Flow::Return;
            break;
        case 1:
            // stackPair names AF for p = 3, where pair would give SP. JP (HL) below uses hlName
            // and not memoryOperand, because it has no displacement: DD E9 is JP (IX), two bytes
            // long.
            if (q == 0) text = "POP " + stackPair(p);
            else if (p == 0) text = "RET", out.flow = Flow::Return;
            else if (p == 1) text = "EXX";
            else if (p == 2) text = "JP (" + hlName() + ")", out.flow = Flow::Jump;
            else text = "LD SP," + hlName();
            break;
        case 2: conditional("JP ", y, Flow::Jump); break;
        case 3:
            // y = 1 is the CB prefix, which disassemble handles before it calls main, so the last
            // branch stands for y = 7 alone.
            if (y == 0) text = "JP " + immediate16(), out.flow = Flow::Jump;
            else if (y == 2) text = "OUT (" + immediate8() + "),A";
            else if (y == 3) text = "IN A,(" + immediate8() + ")";
            else if (y == 4) text = "EX (SP)," + hlName();
            else if (y == 5) text = "EX DE,HL";
            else if (y == 6) text = "DI";
            else text = "EI";
            break;
        case 4: conditional("CALL ", y, Flow::Call); break;
        case 5:
            if (q == 0) text = "PUSH " + stackPair(p);
            else text = "CALL " + immediate16(), out.flow = Flow::Call;
            break;
        case 6: text = aluNames[y] + immediate8(); break;
        default:
            // The target is y times 8: FF has y = 7 and gives RST $38. Marking it as a call makes
            // a step over run until it returns.
            text = "RST " + hex8(uint8_t(y * 8));
            out.flow = Flow::Call;
            break;
        }
        break;
    }
}

// The CB group's operation on an operand: x = 0 the rotates and shifts, then BIT, RES, SET.
void Decoder::bitOperation(uint8_t op, const std::string& operand) {
    static const char* const groups[4] = {"", "BIT ", "RES ", "SET "};
    const unsigned x = op >> 6, y = (op >> 3) & 7;
    if (x == 0) text = std::string(rotateNames[y]) + " " + operand;
    else text = groups[x] + std::string(1, char('0' + y)) + "," + operand;
}

void Decoder::cb(uint8_t op) {
    out.length = 2;
    bitOperation(op, registerNames[op & 7]);
}

// Here the displacement comes before the operation: DD CB 05 7E is BIT 7,(IX+$05). Pointing
// opcodeAt at the CB byte makes memoryOperand read byte 2.
void Decoder::indexedBit() {
    opcodeAt = 1;  // the displacement follows CB
    const std::string operand = memoryOperand();
    // Set after memoryOperand, which adds to the length itself; the earlier value does not matter.
    out.length = 4;
    bitOperation(byteAt(3), operand);
}

void Decoder::ed(uint8_t op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    out.length = 2;
    // The name lookup needs y from 4 to 7 and z from 0 to 3. The repeating rows, y = 6 and 7, are
    // marked as loops so that a step over runs them to their end.
    if (x == 2) {
        text = blockNames[y - 4][z];
        if (y >= 6) out.flow = Flow::Loop;
        return;
    }
    switch (z) {
    case 0: text = std::string("IN ") + registerNames[y] + ",(C)"; break;
    case 1: text = std::string("OUT (C),") + registerNames[y]; break;
    case 2: text = std::string(q ? "ADC HL," : "SBC HL,") + pairNames[p]; break;
    case 3:
        opcodeAt = 1;
        // The length is already 2, so immediate16 reads bytes 2 and 3 and leaves it at 4. One
        // branch of the conditional runs, so the operand is consumed once.
        text = q ? std::string("LD ") + pairNames[p] + ",(" + immediate16() + ")"
                 : "LD (" + immediate16() + ")," + pairNames[p];
        break;
    case 4: text = "NEG"; break;
    case 5:
        text = y == 1 ? "RETI" : "RETN";
        out.flow = Flow::Return;
        break;
    // The mode is not y itself: ED 56 has y = 2 and is IM 1, ED 5E has y = 3 and is IM 2.
    case 6: text = std::string("IM ") + char('0' + (y == 2 ? 1 : y == 3 ? 2 : 0)); break;
    default: text = edMiscNames[y]; break;
    }
}

// The bytes of an instruction that the processor refuses.
void refuse(Decoder& decoder, unsigned length) {
    // The flow keeps its initial value, since nothing was decoded; callers test illegal as well.
    decoder.out.illegal = true;
    decoder.out.length = uint8_t(length);
    decoder.text = "DB ";
    for (unsigned k = 0; k < length; ++k) {
        if (k) decoder.text += ",";
        decoder.text += hex8(decoder.bytes[k]);
    }
}

}  // namespace

// Needs four readable bytes even for a short instruction, because a DD CB or FD CB sequence has
// its operation in the last one. Comparing the table entries with illegalOpcode keeps the listing
// in step with what the core refuses.
Instruction disassemble(const uint8_t bytes[4], uint16_t address, const SymbolTable* symbols) {
    Decoder decoder{bytes, address, symbols, "", 0, Instruction{}, std::string()};
    const uint8_t op = bytes[0];
    if (op == 0xCB) {
        if (cbTable[bytes[1]] == &illegalOpcode) refuse(decoder, 2);
        else decoder.cb(bytes[1]);
    } else if (op == 0xED) {
        if (edTable[bytes[1]] == &illegalOpcode) refuse(decoder, 2);
        else decoder.ed(bytes[1]);
    } else if (op == 0xDD || op == 0xFD) {
        const HandlerTable& table = op == 0xDD ? ddTable : fdTable;
        const uint8_t next = bytes[1];
        decoder.index = op == 0xDD ? "IX" : "IY";
        if (table[next] == &illegalOpcode) refuse(decoder, 2);
        else if (next == 0xDD || next == 0xFD) {
            // A prefix that the next one replaces: the processor takes it as a byte alone.
            decoder.text = "DB " + hex8(op);
            // A length of 1 lets the next listing line start at the second prefix: DD FD 21 shows
            // DB $DD first, then the LD IY.
            decoder.out.length = 1;
        } else if (next == 0xCB) {
            // The operation stands in byte 3, after the displacement, so the lookup by byte 1
            // above cannot judge it.
            if (indexedBitOperationIllegal(bytes[3])) refuse(decoder, 4);
            else decoder.indexedBit();
        } else {
            decoder.opcodeAt = 1;
            decoder.main(next);
        }
    } else {
        decoder.main(op);
    }
    Instruction out = decoder.out;
    // A text made long by a symbol name is cut to the buffer and still terminated.
    std::snprintf(out.text, sizeof out.text, "%s", decoder.text.c_str());
    return out;
}

void readInstructionBytes(uint16_t address, uint8_t bytes[4]) {
    // The address wraps: from FFFE the bytes come from FFFE, FFFF, 0000 and 0001.
    for (unsigned k = 0; k < 4; ++k) bytes[k] = readByte(uint16_t(address + k));
}

void formatAddress(uint16_t address, uint8_t page, char* text) {
    // The caller's buffer must hold 8 characters; the longest text, such as 3:7FFF, takes 7 with
    // its terminator. The page is shown just where a ROM page is mapped.
    if ((address & 0xC000) == 0x4000)
        std::snprintf(text, 8, "%u:%04X", unsigned(page & 7), address);
    else std::snprintf(text, 8, "%04X", address);
}

void formatListingLine(uint16_t address, uint8_t page, char* text, unsigned capacity,
                       Instruction* instruction, const SymbolTable* symbols) {
    uint8_t bytes[4];
    // The page is not passed on here: it affects the printed address, not which bytes are read.
    readInstructionBytes(address, bytes);
    Instruction decoded = disassemble(bytes, address, symbols);
    char where[8];
    formatAddress(address, page, where);
    // Four bytes take 11 characters with their spaces, which is the width of the column below.
    char hex[16] = {};
    for (unsigned k = 0, used = 0; k < decoded.length; ++k)
        used +=
            unsigned(std::snprintf(hex + used, sizeof hex - used, k ? " %02X" : "%02X", bytes[k]));
    std::snprintf(text, capacity, "%-7s %-11s %s%s", where, hex, decoded.text,
                  decoded.illegal ? " ; illegal opcode" : "");
    // The caller may pass null; otherwise it gets the decoded length, with which it can find the
    // next line's address.
    if (instruction) *instruction = decoded;
}
