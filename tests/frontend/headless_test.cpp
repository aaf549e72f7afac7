// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/headless/key_script.h"
#include "frontend/headless/picture_files.h"
#include "frontend/input/key_table.h"
#include "tests/test_names.h"

// Checks the text and file-name side of headless runs: CRC-32 sums, picture formats chosen by
// extension, script lines turned into events, and plain counts. The script cases are rows of a
// table that one parameterized test feeds to parseScriptLine, comparing the result, the error text
// and the events. Comparing two event vectors needs this operator, which stands outside the
// unnamed namespace because std::vector finds it by argument-dependent lookup in the namespace of
// ScriptEvent.
bool operator==(const ScriptEvent& a, const ScriptEvent& b) {
    return a.kind == b.kind && a.tick == b.tick && a.keyIndex == b.keyIndex && a.file == b.file;
}

namespace {

TEST(PictureChecksums, MatchTheKnownValues) {
    const char* digits = "123456789";
    // The sum can be built in pieces: the result over "1234" goes in as the third argument for
    // "56789" and must equal the sum over all nine digits, the standard CRC-32 check value.
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(digits) + 4, 5,
                    crc32(reinterpret_cast<const uint8_t*>(digits), 4)),
              0xCBF43926u);
}

TEST(PictureFiles, FormatFollowsTheExtension) {
    EXPECT_EQ(pictureFormatOf("a.png"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatOf("dir/A.PBM"), PictureFormat::Pbm);
    // An extension needs a name before it: ".png" alone is no picture file, just as ".gif" below
    // is no GIF name.
    EXPECT_EQ(pictureFormatOf(".png"), PictureFormat::None);
    EXPECT_EQ(pictureFormatOf("a.gif"), PictureFormat::None);
    EXPECT_TRUE(isGifName("run.gif"));
    EXPECT_TRUE(isGifName("dir/RUN.GIF"));
    EXPECT_FALSE(isGifName(".gif"));
    EXPECT_FALSE(isGifName("run.png"));
    uint8_t picture[lcdBytes] = {};
    EXPECT_FALSE(writeLcdPicture("/nonexistent-folder/a.png", picture, 1));
}

// An empty event list stands both for a refused line and for a valid one that does nothing, such
// as a comment, so ok tells them apart.
struct LineCase {
    const char* line;
    bool ok;
    std::vector<ScriptEvent> events;
};

class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLineTest, ParsesOrExplains) {
    const LineCase& c = GetParam();
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_EQ(parseScriptLine(c.line, events, error), c.ok) << error;
    // Error text must be there exactly when the line is refused.
    EXPECT_EQ(error.empty(), c.ok);
    EXPECT_TRUE(events == c.events);
}

const uint8_t enter = findKeyByName("ENTER"), up = findKeyByName("up"), on = findKeyByCode(41);

// Events without a key carry keyCount as their index. Keywords and key names match in either case,
// and tick 4294967296 is refused because it is one more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineTest,
    ::testing::Values(
        LineCase{"", true, {}}, LineCase{"   # press ENTER at 1", true, {}},
        LineCase{"press ENTER at 3", true, {{EventKind::Press, 3, enter, ""}}},
        LineCase{"Press enter AT 0", true, {{EventKind::Press, 0, enter, ""}}},
        LineCase{"press up arrow at 2", true, {{EventKind::Press, 2, up, ""}}},
        LineCase{"press code:41 at 7", true, {{EventKind::Press, 7, on, ""}}},
        LineCase{"release at 9", true, {{EventKind::Release, 9, keyCount, ""}}},
        LineCase{"stop at 4", true, {{EventKind::Stop, 4, keyCount, ""}}},
        LineCase{
            "screenshot out/a.pbm at 5", true, {{EventKind::Screenshot, 5, keyCount, "out/a.pbm"}}},
        // A file name as written: the text up to the final " at T", trimmed at its ends only.
        LineCase{
            "screenshot a  b.png at 1", true, {{EventKind::Screenshot, 1, keyCount, "a  b.png"}}},
        LineCase{" screenshot \t a \t b.pbm  AT  2 ",
                 true,
                 {{EventKind::Screenshot, 2, keyCount, "a \t b.pbm"}}},
        LineCase{
            "screenshot at at.png at 3", true, {{EventKind::Screenshot, 3, keyCount, "at at.png"}}},
        LineCase{"press ENTER at +1", false, {}}, LineCase{"press ENTER at 4294967296", false, {}},
        LineCase{"press code:+9 at 1", false, {}}, LineCase{"screenshot at 1", false, {}},
        LineCase{"press code:5 at 1", false, {}}, LineCase{"press code:x at 1", false, {}},
        LineCase{"press at 1", false, {}}, LineCase{"press ENTER", false, {}},
        LineCase{"press ENTER at -1", false, {}}, LineCase{"press ENTER at 1x", false, {}},
        LineCase{"release now at 1", false, {}}, LineCase{"screenshot a.bmp at 1", false, {}},
        LineCase{"tap ENTER at 1", false, {}}),
    [](const ::testing::TestParamInfo<LineCase>& c) { return caseName(c.index, c.param.line); });

// Counts are plain decimal digits; a sign, a blank or anything past 32 bits is refused.
TEST(ScriptCounts, AreDigitsOnly) {
    struct CountCase {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // The first entry spells out CountCase because the type of the braced list is deduced from it;
    // the bare braces after it give no type.
    for (CountCase c : {CountCase{"0", true, 0},
                        {"7", true, 7},
                        {"007", true, 7},
                        {"4294967295", true, 4294967295u},
                        {"", false, 0},
                        {" 5", false, 0},
                        {"5 ", false, 0},
                        {"+7", false, 0},
                        {"-1", false, 0},
                        {"4294967296", false, 0},
                        {"1e3", false, 0},
                        {"0x10", false, 0}}) {
        // No case expects 12345, so a parser that writes before it refuses shows up.
        uint32_t value = 12345;
        EXPECT_EQ(parseCount(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;  // left alone when refused
    }
}

}  // namespace
