// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The disassembler against an independent one, binutils' z80 objdump, on every legal opcode of
// the five tables and of the indexed bit group, normalised for syntax (case, number forms);
// its lengths against objdump's and against the core's own fetch; its illegal opcodes
// against the list of documented ones that the core's tests keep.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/run_loop.h"
#include "debugger/disassembler.h"
#include "tests/core/documented_opcodes.h"

namespace {

// Lower case, every number (decimal, 0x.., $..) as its decimal value, blanks removed.
std::string normalise(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        bool hexStart = c == '$' || (c == '0' && i + 1 < text.size() && text[i + 1] == 'x');
        bool decimalStart = c >= '0' && c <= '9' &&
                            (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1]))));
        if (hexStart || decimalStart) {
            size_t j = i + (c == '$' ? 1 : hexStart ? 2 : 0);
            unsigned long value = std::strtoul(text.c_str() + j, nullptr, hexStart ? 16 : 10);
            while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j]))) ++j;
            out += std::to_string(value);
            i = j;
            continue;
        }
        if (c != ' ' && c != '\t') out += char(std::tolower(static_cast<unsigned char>(c)));
        ++i;
    }
    return out;
}

// Spellings objdump chooses differently for the same instruction.
std::string objdumpSpelling(std::string text) {
    // "sub a,b" -> "sub b" and the like: objdump writes the accumulator for every operation.
    for (const char* op : {"sub", "and", "xor", "or", "cp"}) {
        std::string prefix = std::string(op) + "a,";
        if (text.rfind(prefix, 0) == 0) text = op + text.substr(prefix.size());
    }
    return text;
}

struct ObjdumpLine {
    unsigned length;
    std::string text;
};

// objdump's instructions of a binary file, by offset.
std::map<unsigned, ObjdumpLine> objdump(const std::vector<uint8_t>& bytes) {
    char name[] = "/tmp/abacore-disassembly-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::string command = std::string(ABACORE_Z80_OBJDUMP) + " -D -b binary -m z80 " + name;
    FILE* pipe = popen(command.c_str(), "r");
    std::map<unsigned, ObjdumpLine> lines;
    char line[256];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        // "   8:\tdd cb fe 46 \tbit 0,(ix-2)"
        unsigned offset;
        if (std::sscanf(line, " %x:", &offset) != 1) continue;
        const char* first = std::strchr(line, '\t');
        const char* second = first ? std::strchr(first + 1, '\t') : nullptr;
        if (!first || !second) continue;
        std::string hex(first + 1, second);
        unsigned length = 0;
        for (size_t k = 0; k < hex.size(); ++k)
            if (hex[k] != ' ' && (k == 0 || hex[k - 1] == ' ')) ++length;
        std::string text(second + 1);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        lines[offset] = {length, text};
    }
    if (pipe) pclose(pipe);
    std::remove(name);
    return lines;
}

// An instruction's bytes: the prefixes and opcode, then operands chosen to show sign and order
// (a negative displacement, a word whose bytes differ).
struct Case {
    std::vector<uint8_t> bytes;
};

std::vector<Case> legalCases() {
    std::vector<Case> cases;
    auto add = [&](std::vector<uint8_t> lead) {
        lead.insert(lead.end(), {0x85, 0x34, 0x12});
        lead.resize(4);
        cases.push_back({lead});
    };
    const Opcodes main = documentedMain(), cb = documentedCb(), index = documentedIndex(),
                  ed = documentedEd(), bit = documentedIndexedBit();
    for (unsigned op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD || !main[op]) continue;
        add({uint8_t(op)});
    }
    for (unsigned op = 0; op < 256; ++op)
        if (cb[op]) add({0xCB, uint8_t(op)});
    for (unsigned op = 0; op < 256; ++op)
        if (ed[op]) add({0xED, uint8_t(op)});
    for (uint8_t prefix : {0xDD, 0xFD}) {
        for (unsigned op = 0; op < 256; ++op)
            if (index[op] && op != 0xCB && op != 0xDD && op != 0xFD) add({prefix, uint8_t(op)});
        for (unsigned op = 0; op < 256; ++op)
            if (bit[op])
                for (uint8_t d : {0x05, 0xFE}) cases.push_back({{prefix, 0xCB, d, uint8_t(op)}});
    }
    return cases;
}

// Each case in a slot of its own, the rest of the slot NOPs, so that a length that differs
// shows as an instruction of objdump's at another offset.
constexpr unsigned slot = 8;

TEST(Disassembler, AgreesWithObjdumpOnEveryLegalInstruction) {
    const std::vector<Case> cases = legalCases();
    ASSERT_GT(cases.size(), 600u);
    std::vector<uint8_t> image(cases.size() * slot, 0x00);
    for (size_t i = 0; i < cases.size(); ++i)
        std::memcpy(&image[i * slot], cases[i].bytes.data(), 4);
    const std::map<unsigned, ObjdumpLine> theirs = objdump(image);
    ASSERT_FALSE(theirs.empty()) << "objdump gave no output";
    unsigned mismatches = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const unsigned at = unsigned(i * slot);
        Instruction ours = disassemble(cases[i].bytes.data(), uint16_t(at), nullptr);
        auto it = theirs.find(at);
        ASSERT_NE(it, theirs.end()) << "objdump has no instruction at " << at;
        EXPECT_FALSE(ours.illegal) << ours.text;
        EXPECT_EQ(ours.length, it->second.length) << ours.text << " / " << it->second.text;
        std::string mine = normalise(ours.text),
                    other = objdumpSpelling(normalise(it->second.text));
        if (mine != other && ++mismatches < 40)
            ADD_FAILURE() << "bytes " << std::hex << int(cases[i].bytes[0]) << " "
                          << int(cases[i].bytes[1]) << ": ours \"" << ours.text
                          << "\", objdump's \"" << it->second.text << "\"";
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(Disassembler, MarksExactlyTheUndocumentedOpcodesIllegal) {
    const Opcodes cb = documentedCb(), index = documentedIndex(), ed = documentedEd(),
                  bit = documentedIndexedBit();
    for (unsigned op = 0; op < 256; ++op) {
        uint8_t cbBytes[4] = {0xCB, uint8_t(op), 0, 0};
        EXPECT_EQ(disassemble(cbBytes, 0, nullptr).illegal, !cb[op]) << "CB " << op;
        uint8_t edBytes[4] = {0xED, uint8_t(op), 0, 0};
        Instruction edInstruction = disassemble(edBytes, 0, nullptr);
        EXPECT_EQ(edInstruction.illegal, !ed[op]) << "ED " << op;
        if (edInstruction.illegal) {
            EXPECT_EQ(edInstruction.length, 2);
            EXPECT_NE(std::strstr(edInstruction.text, "DB $ED,$"), nullptr);
        }
        for (uint8_t prefix : {0xDD, 0xFD}) {
            uint8_t indexBytes[4] = {prefix, uint8_t(op), 0, 0x46};  // CB: d, then BIT 0
            EXPECT_EQ(disassemble(indexBytes, 0, nullptr).illegal, !index[op]) << prefix << op;
            uint8_t bitBytes[4] = {prefix, 0xCB, 0x01, uint8_t(op)};
            Instruction bitInstruction = disassemble(bitBytes, 0, nullptr);
            EXPECT_EQ(bitInstruction.illegal, !bit[op]) << prefix << " CB d " << op;
            EXPECT_EQ(bitInstruction.length, 4);
        }
    }
}

// The core steps each instruction once from RAM, with every operand, register and stack word
// pointing at the address right after the instruction as the disassembler measures it, and
// relative jumps of 0: whether it jumps or runs on, the core's PC must land there.
TEST(Disassembler, LengthsAreTheCoresOwnFetch) {
    for (const Case& c : legalCases()) {
        resetCore();
        const uint16_t at = 0x9000;
        Instruction ours = disassemble(c.bytes.data(), at, nullptr);
        const uint16_t next = uint16_t(at + ours.length);
        std::vector<uint8_t> bytes = c.bytes;
        const unsigned opAt = (bytes[0] == 0xDD || bytes[0] == 0xFD) ? 1 : 0;
        const uint8_t op = bytes[opAt];
        const bool plain = bytes[0] != 0xED && bytes[0] != 0xCB && op != 0xCB;
        if (plain && ((op & 0xC7) == 0x00 || op == 0x10)) bytes[opAt + 1] = 0;  // JR, DJNZ
        if (plain && ((op & 0xC7) == 0xC2 || (op & 0xC7) == 0xC4 || op == 0xC3 || op == 0xCD)) {
            bytes[opAt + 1] = uint8_t(next);
            bytes[opAt + 2] = uint8_t(next >> 8);
        }
        for (unsigned k = 0; k < 4; ++k) ram[(at + k) & 0x7FFF] = bytes[k];
        setHl(next);
        regs.ix = regs.iy = next;
        regs.sp = 0xA000;
        ram[0x2000] = uint8_t(next);
        ram[0x2001] = uint8_t(next >> 8);
        // One pass of each repeating block instruction is its last: BC 1 for the loads and
        // compares, B 1 for input and output.
        const bool blockIo = bytes[0] == 0xED && (bytes[1] & 0xE6) == 0xA2;
        setBc(blockIo ? 0x0101 : 0x0001);
        setDe(0xB000);
        if (plain && op == 0x10) regs.b = 2;         // DJNZ: taken, to the next instruction
        if (plain && (op & 0xC7) == 0xC7) continue;  // RST: the restart address, not the next
        regs.pc = at;
        jumpTo(at);
        stepCpu();
        EXPECT_EQ(regs.pc, next) << ours.text;
    }
}

TEST(Disassembler, ShowsSymbolsRelativeTargetsAndPages) {
    std::vector<std::string> errors;
    SymbolTable table = parseSymbols("DrawText = $4A2B\nloop EQU 8010h\n", errors);
    ASSERT_TRUE(errors.empty());
    struct {
        std::vector<uint8_t> bytes;
        uint16_t address;
        const char* text;
        Flow flow;
    } cases[] = {
        {{0xCD, 0x2B, 0x4A, 0}, 0x8000, "CALL DrawText", Flow::Call},
        {{0x18, 0x0E, 0, 0}, 0x8000, "JR loop", Flow::Jump},
        {{0x10, 0xFE, 0, 0}, 0x8000, "DJNZ $8000", Flow::Loop},
        {{0x21, 0x2B, 0x4A, 0}, 0x8000, "LD HL,DrawText", Flow::Next},
        {{0x3A, 0x10, 0x80, 0}, 0x8000, "LD A,(loop)", Flow::Next},
        {{0xDD, 0x7E, 0xFB, 0}, 0x8000, "LD A,(IX-$05)", Flow::Next},
        {{0xED, 0xB0, 0, 0}, 0x8000, "LDIR", Flow::Loop},
        {{0xED, 0x4D, 0, 0}, 0x8000, "RETI", Flow::Return},
        {{0xFF, 0, 0, 0}, 0x8000, "RST $38", Flow::Call},
        {{0xDD, 0xDD, 0x21, 0}, 0x8000, "DB $DD", Flow::Next},
    };
    for (const auto& c : cases) {
        Instruction instruction = disassemble(c.bytes.data(), c.address, &table);
        EXPECT_STREQ(instruction.text, c.text);
        EXPECT_EQ(instruction.flow, c.flow) << c.text;
    }
    char text[8];
    formatAddress(0x4A2B, 2, text);
    EXPECT_STREQ(text, "2:4A2B");
    formatAddress(0x0038, 2, text);
    EXPECT_STREQ(text, "0038");
    formatAddress(0x8000, 2, text);
    EXPECT_STREQ(text, "8000");
}

}  // namespace
