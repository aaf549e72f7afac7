// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Symbol files: pasmo's own symbol table, the NAME = VALUE and NAME EQU VALUE forms, and bad
// lines, each named with its line number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/symbols.h"
#include "stepping_symbols.h"

namespace {

// Feeds symbol text to the parser and checks the table it returns together with the errors it
// collects, since a bad line adds an error but does not end the parse. The same tables then serve
// lookups by name, by address and through parseAddress. The last test turns to the global
// breakpoint list, which it clears first, and checks which requests are refused.
TEST(Symbols, ReadsPasmosSymbolTable) {
    std::vector<std::string> errors;
    const std::string text(reinterpret_cast<const char*>(steppingSymbols), steppingSymbolsSize);
    SymbolTable table = parseSymbols(text, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    uint16_t value = 0;
    ASSERT_TRUE(findSymbol(table, "main", value));
    EXPECT_EQ(value, 0x60);
    ASSERT_TRUE(findSymbol(table, "interrupt", value));
    EXPECT_EQ(value, 0x38);
    EXPECT_STREQ(symbolAt(table, 0x38), "interrupt");
}

// Besides the number forms, the text covers a name defined by an earlier name, a CRLF line end, a
// name made of digits and a last line without a newline.
TEST(Symbols, ReadsEveryValueForm) {
    std::vector<std::string> errors;
    SymbolTable table = parseSymbols(
        "; a comment line\n"
        "\n"
        "decimal = 49152\n"
        "dollar=$8000 ; trailing comment\n"
        "cstyle EQU 0x4A2B\n"
        "suffix: equ 0C000h\n"
        "binary = %1010\n"
        "alias = cstyle\r\n"
        "0000001A\tEQU 004E2H\n"
        "last equ 0FFFFH",
        errors);
    // The message is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    struct {
        const char* name;
        uint16_t value;
    } expected[] = {{"decimal", 49152}, {"dollar", 0x8000}, {"cstyle", 0x4A2B}, {"suffix", 0xC000},
                    {"binary", 10},     {"alias", 0x4A2B},  {"LAST", 0xFFFF}};
    // LAST is defined in lower case above, so finding it shows that lookup ignores case.
    for (const auto& e : expected) {
        uint16_t value = 0;
        EXPECT_TRUE(findSymbol(table, e.name, value)) << e.name;
        EXPECT_EQ(value, e.value) << e.name;
    }
}

// The value 0x10000 is one more than 16 bits can hold, and elsewhere is defined nowhere.
TEST(Symbols, NamesEachBrokenLineWithItsNumber) {
    std::vector<std::string> errors;
    SymbolTable table = parseSymbols(
        "good = 1\n"
        "= 5\n"
        "toolarge = 0x10000\n"
        "noValue =\n"
        "unknown = elsewhere\n"
        "words without an equals sign\n"
        "fine EQU 2\n",
        errors);
    // Fatal, because the lines below index five entries.
    ASSERT_EQ(errors.size(), 5u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(errors[0].rfind("line 2: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("line 3: ", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("line 4: ", 0), 0u) << errors[2];
    EXPECT_EQ(errors[3].rfind("line 5: ", 0), 0u) << errors[3];
    EXPECT_EQ(errors[4].rfind("line 6: ", 0), 0u) << errors[4];
    // The two good lines, first and last, are kept despite the five bad ones between them.
    EXPECT_EQ(table.symbols.size(), 2u);
}

TEST(Symbols, AddressesByNumberOrNameAndClearErrors) {
    std::vector<std::string> errors;
    SymbolTable table = parseSymbols("start = $0100\n", errors);
    struct {
        const char* text;
        bool ok;
        uint16_t value;
        const char* error;
    } cases[] = {
        {"start", true, 0x100, ""},
        {"0x38", true, 0x38, ""},
        {"$FFFF", true, 0xFFFF, ""},
        {"4A2Bh", true, 0x4A2B, ""},
        {"nowhere", false, 0, "no symbol \"nowhere\" is loaded"},
        {"0x10000", false, 0, "\"0x10000\" is not an address from 0 to 0xFFFF"},
        {"", false, 0, "no address given"},
    };
    // The value is compared only on success and the error only on failure, so the empty error
    // texts in the good rows are not checked.
    for (const auto& c : cases) {
        uint16_t value = 0;
        std::string error;
        EXPECT_EQ(parseAddress(table, c.text, value, error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
        else EXPECT_EQ(error, c.error);
    }
}

TEST(Breakpoints, RefusesWrappingRangesAndPagesOutsideTheBank) {
    clearBreakpoints();
    std::string error;
    EXPECT_FALSE(addMemoryWatch(0xFFF0, 0x0010, WatchKind::Write, error));
    EXPECT_EQ(error, "the range FFF0-0010 wraps past FFFF: give its first address first");
    // A page is refused for 8000, which lies in RAM, and page 8 is refused for 4000.
    EXPECT_FALSE(addExecutionBreakpoint(0x8000, 2, 0, error));
    EXPECT_FALSE(addExecutionBreakpoint(0x4000, 8, 0, error));
    // A refused request must leave nothing behind in the list.
    EXPECT_FALSE(anyBreakpoint());
    EXPECT_TRUE(addExecutionBreakpoint(0x4000, 2, 0, error));
    EXPECT_TRUE(hasExecutionBreakpoint(0x4000));
    // The result is the new state: the breakpoint was set, so toggling removes it and returns
    // false. The address alone is enough, although it was set for page 2.
    EXPECT_FALSE(toggleExecutionBreakpoint(0x4000));
    EXPECT_FALSE(hasExecutionBreakpoint(0x4000));
    EXPECT_FALSE(anyBreakpoint());
}

}  // namespace
