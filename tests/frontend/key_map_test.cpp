// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PC keyboard map: every entry reaches an existing key, no PC key twice, the letters by
// their alpha labels, a table of samples named as the key table names them, and the keyboard
// help as the README prints it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/input/key_map.h"

namespace {

TEST(KeyMap, EveryEntryNamesAnExistingKeyAndNoPcKeyComesTwice) {
    std::set<PcKey> seen;
    for (const PcKeyBinding& binding : pcKeyBindings) {
        SCOPED_TRACE(binding.pcText);
        EXPECT_LT(binding.keyIndex, keyCount);
        EXPECT_LT(static_cast<uint8_t>(binding.pcKey), pcKeyCount);
        EXPECT_NE(std::string(binding.pcText), "");
        // insert reports false in second when the PC key is already in the set, which is how a
        // repeated entry is caught.
        EXPECT_TRUE(seen.insert(binding.pcKey).second) << "a second entry";
        EXPECT_EQ(keyIndexForPcKey(binding.pcKey), binding.keyIndex);
    }
}

TEST(KeyMap, EachLetterPressesTheKeyWithThatAlphaLabel) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Relies on the letters of PcKey standing in alphabetical order without gaps: 'D' is
        // reached as PcKey::A + 3.
        const auto pcKey = static_cast<PcKey>(static_cast<int>(PcKey::A) + (letter - 'A'));
        const uint8_t index = keyIndexForPcKey(pcKey);
        // keyCount means no key, so the test must stop here before it indexes keyRects with it.
        ASSERT_LT(index, keyCount) << letter;
        EXPECT_EQ(std::string(keyRects[index].alpha), std::string(1, letter));
    }
}

struct Sample {
    PcKey pcKey;
    const char* keyName;  // as findKeyByName knows it; nullptr for no key
};

// Several PC keys may share one calculator key: F12 and Home both press ON, and X presses the same
// key as Plus because a letter goes to the key that bears it as alpha label. Shift, Control, F7
// and F11 are known PC keys that press nothing.
const Sample samples[] = {
    {PcKey::Enter, "ENTER"},  {PcKey::Backspace, "DEL"}, {PcKey::Escape, "EXIT"},
    {PcKey::Delete, "CLEAR"}, {PcKey::Tab, "2nd"},       {PcKey::Alt, "ALPHA"},
    {PcKey::F12, "ON"},       {PcKey::Home, "ON"},       {PcKey::F1, "F1"},
    {PcKey::F5, "F5"},        {PcKey::F6, "MORE"},       {PcKey::Up, "up"},
    {PcKey::Down, "down"},    {PcKey::Left, "left"},     {PcKey::Right, "right"},
    {PcKey::Digit0, "0"},     {PcKey::Digit5, "5"},      {PcKey::Digit9, "9"},
    {PcKey::Plus, "+"},       {PcKey::Minus, "-"},       {PcKey::Asterisk, "*"},
    {PcKey::Slash, "/"},      {PcKey::Caret, "^"},       {PcKey::ParenLeft, "("},
    {PcKey::ParenRight, ")"}, {PcKey::Comma, ","},       {PcKey::Period, "."},
    {PcKey::Equals, "STO>"},  {PcKey::Space, "(-)"},     {PcKey::A, "LOG"},
    {PcKey::M, "8"},          {PcKey::X, "+"},           {PcKey::Z, "."},
    {PcKey::Shift, nullptr},  {PcKey::Control, nullptr}, {PcKey::F7, nullptr},
    {PcKey::F11, nullptr},
};

TEST(KeyMap, SamplesPressTheirKeys) {
    for (const Sample& sample : samples) {
        const uint8_t expected = sample.keyName ? findKeyByName(sample.keyName) : keyCount;
        // Guards the table itself: a misspelt name that gave keyCount would otherwise agree with a
        // PC key that has no binding, and the sample would pass.
        ASSERT_TRUE(!sample.keyName || expected < keyCount) << sample.keyName;
        EXPECT_EQ(keyIndexForPcKey(sample.pcKey), expected)
            << "PC key " << static_cast<int>(sample.pcKey);
    }
    // Values past the last PC key must give the "no key" answer too, both the first one beyond the
    // range and the largest a byte holds.
    EXPECT_EQ(keyIndexForPcKey(static_cast<PcKey>(pcKeyCount)), keyCount);
    EXPECT_EQ(keyIndexForPcKey(static_cast<PcKey>(255)), keyCount);
}

bool hasRow(const std::vector<KeyMapRow>& rows, const std::string& pcKeys,
            const std::string& calculatorKeys) {
    for (const KeyMapRow& row : rows)
        if (row.pcKeys == pcKeys && row.calculatorKeys == calculatorKeys) return true;
    return false;
}

// How many PC keys a row's text names: "or" joins, "F1..F5" stands for five.
size_t namedKeys(const std::string& pcKeys) {
    std::istringstream words(pcKeys);
    size_t count = 0;
    for (std::string word; words >> word;) {
        const size_t run = word.find("..");
        if (word == "or") continue;
        // The shortest run, such as "0..9", has four characters, so anything shorter is one key
        // even if it contains dots. "0..9 + - * / ^ ( ) , ." thus counts 10 for the run and 9 for
        // the signs, 19 in all.
        if (run == std::string::npos || word.size() < 4) {
            ++count;
            continue;
        }
        const std::string first = word.substr(0, run), last = word.substr(run + 2);
        // A run with digits is counted by its numbers, read from the same position in both ends,
        // so the prefix must be equally long: "F1..F5" gives 5 - 1 + 1 = 5. Without digits the
        // first characters are subtracted: "A..Z" gives 26.
        const size_t digits = first.find_first_of("0123456789");
        count += digits == std::string::npos
                     ? size_t(last[0] - first[0]) + 1
                     : size_t(std::stoi(last.substr(digits)) - std::stoi(first.substr(digits))) + 1;
    }
    return count;
}

TEST(KeyMapHelp, GathersRunsAndTheKeysOfOneCalculatorKey) {
    const std::vector<KeyMapRow> rows = keyMapRows();
    EXPECT_TRUE(hasRow(rows, "F1..F5", "F1..F5"));
    EXPECT_TRUE(hasRow(rows, "0..9 + - * / ^ ( ) , .", "0..9 + - * / ^ ( ) , ."));
    EXPECT_TRUE(hasRow(rows, "F12 or Home", "ON"));
    EXPECT_TRUE(hasRow(rows, "Up", "up arrow"));
    EXPECT_TRUE(hasRow(rows, "A..Z", "the key with that letter in blue above it"));
    EXPECT_TRUE(hasRow(rows, "Space", "(-)"));
    size_t named = 0;
    for (const KeyMapRow& row : rows) named += namedKeys(row.pcKeys);
    EXPECT_EQ(named, pcKeyBindings.size()) << "every PC key once";

    const std::vector<std::string> lines = keyMapLines();
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const KeyMapRow& row = rows[i];
        // The sizes are unsigned, so a line shorter than its calculator text would make the
        // subtraction for column wrap around.
        ASSERT_GE(lines[i].size(), row.calculatorKeys.size());
        // rfind with position 0 can match only at the start, so this tests that the line begins
        // with the PC keys.
        EXPECT_EQ(lines[i].rfind(row.pcKeys, 0), 0u) << lines[i];
        // The calculator text must end the line, so its column is found by counting back from the
        // end; trailing blanks would fail the next check.
        const size_t column = lines[i].size() - row.calculatorKeys.size();
        EXPECT_EQ(lines[i].substr(column), row.calculatorKeys);
        EXPECT_EQ(column, lines[0].size() - rows[0].calculatorKeys.size())
            << "the calculator keys start in one column: " << lines[i];
    }
}

// The README's keyboard section holds the help's lines in its first code block.
TEST(KeyMapHelp, TheReadmeShowsTheHelpLines) {
    std::ifstream in(std::string(ABACORE_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md";
    std::string line;
    // The empty body leaves the heading in line. If the file ends first, line holds something
    // else, and the check below fails instead of comparing the wrong block.
    while (std::getline(in, line) && line != "## Keyboard") {
    }
    ASSERT_EQ(line, "## Keyboard");
    // Only the start of the fence is compared, so the opening one may carry a language name.
    while (std::getline(in, line) && line.rfind("```", 0) != 0) {
    }
    std::vector<std::string> block;
    while (std::getline(in, line) && line.rfind("```", 0) != 0) block.push_back(line);
    // Order, spacing and number of lines must all agree, so a change to the key map that alters
    // the help needs the same change in the README.
    EXPECT_EQ(block, keyMapLines());
}

}  // namespace
