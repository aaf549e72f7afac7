// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Debugger window's Break at text: each form sets what it says, a plain address set again
// removes the breakpoint there, and bad text changes nothing and says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/symbols.h"
#include "frontend/debugging/breakpoint_text.h"

namespace {

// Gives typed text to applyBreakpointText and checks both the message it returns and the global
// breakpoint set it changes. Breakpoints and loaded symbols outlive a test, so the fixture clears
// them on both sides of each one. Its two symbols, DrawText at 4A2B and vars at 8000, let the
// cases use names where an address is expected.
class BreakpointText : public ::testing::Test {
protected:
    void SetUp() override {
        clearBreakpoints();
        std::vector<std::string> errors;
        loadedSymbols = parseSymbols("DrawText = $4A2B\nvars = $8000\n", errors);
    }
    void TearDown() override {
        clearBreakpoints();
        loadedSymbols = {};
    }
};

TEST_F(BreakpointText, EachFormSetsWhatItSays) {
    struct {
        const char* text;
        const char* done;
    } cases[] = {
        {"DrawText page 2 count 3", "breakpoint at 4A2B DrawText set"},
        {"0x0038", "breakpoint at 0038 set"},
        {"write vars-0x80FF", "write watch on 8000-80FF set"},
        {"read $FC00", "read watch on FC00 set"},
        {"out 5", "OUT watch on port 05 set"},
        {"in 1", "IN watch on port 01 set"},
        {"interrupt", "interrupt breakpoint set"},
    };
    // Nothing is cleared between cases, so the seven entries pile up for the description below.
    for (const auto& c : cases) {
        std::string done, error;
        EXPECT_TRUE(applyBreakpointText(c.text, done, error)) << c.text << ": " << error;
        EXPECT_EQ(done, c.done);
    }
    EXPECT_EQ(describeBreakpoints(),
              "4A2B DrawText, page 2, count 3\n0038\nwrite 8000-80FF\nread FC00\nout 05\nin 01\n"
              "interrupt");
    // DrawText was set first, so it is entry 0.
    EXPECT_EQ(breakpoints.execution[0].page, 2);
    EXPECT_EQ(breakpoints.execution[0].count, 3u);

    std::string done, error;
    // "38h" is another spelling of the 0x0038 set above; the same address without page or count
    // switches that breakpoint off.
    EXPECT_TRUE(applyBreakpointText("38h", done, error));
    EXPECT_EQ(done, "breakpoint at 0038 removed");
    EXPECT_FALSE(hasExecutionBreakpoint(0x38));
}

// Several cases sit just past a limit: page 9 where 7 is the last, port 0x100 where FF is, and
// 0x8000, one above the paged area's end at 7FFF.
TEST_F(BreakpointText, BadTextChangesNothing) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no address given"},
        {"nowhere", "no symbol \"nowhere\" is loaded"},
        {"write 0xFFF0-0x0010",
         "the range FFF0-0010 wraps past FFFF: give its first address first"},
        {"DrawText page 9", "\"page 9\": expected \"page P\" (0 to 7) or \"count N\" (1 or more)"},
        {"0x8000 page 1", "a ROM page belongs to addresses 4000-7FFF only, not to 8000"},
        {"out 0x100", "a port is 0 to FF"},
        {"read", "expected \"read ADDRESS[-ADDRESS]\""},
        {"DrawText count", "expected ADDRESS [page P] [count N]"},
    };
    for (const auto& c : cases) {
        std::string done, error;
        EXPECT_FALSE(applyBreakpointText(c.text, done, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // One check after the loop is enough: the set started empty, so a breakpoint left by any of
    // the refused texts would still be there.
    EXPECT_FALSE(anyBreakpoint());
}

}  // namespace
