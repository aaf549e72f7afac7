// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/lone_file_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One command-line text and the name expected from it. The pointers are borrowed, so strings built
// at run time must outlive the table.
struct LoneFileCase {
    const char* text;
    const char* name;  // null: not a lone file
};

// The shell's forms ("%1" quoted, a plain name), the options' form, and what is neither.
TEST(LoneFileArgument, TakesOneNameAndNothingElse) {
    // 259 characters is the longest name taken and 260 is refused. The limit counts the name
    // without its quotes: quotedLongest has 261 characters and still yields the 259 inside.
    const std::string longest(259, 'n'), tooLong(260, 'n');
    const std::string quotedLongest = "\"" + longest + "\"";
    const LoneFileCase cases[] = {
        {"C:\\calc\\prog1.85p", "C:\\calc\\prog1.85p"},
        {"\"C:\\My Files\\prog 1.85p\"", "C:\\My Files\\prog 1.85p"},
        {"  \"Z:\\tmp\\x.85g\"\t ", "Z:\\tmp\\x.85g"},
        {" prog1.85p ", "prog1.85p"},
        {longest.c_str(), longest.c_str()},
        {quotedLongest.c_str(), longest.c_str()},
        {tooLong.c_str(), nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"\"\"", nullptr},
        {"/rom:Ti85rom.bin", nullptr},
        {"\"C:/calc/prog1.85p\"", nullptr},
        {"prog1.85p /ram:x.bin", nullptr},
        {"one.85p two.85p", nullptr},
        {"\"C:\\a.85p\" \"C:\\b.85p\"", nullptr},
        {"\"C:\\a.85p\" extra", nullptr},
        {"\"C:\\unclosed.85p", nullptr},
        {"name\"with\"quotes", nullptr},
        {"line\nbreak", nullptr},
    };
    for (const LoneFileCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh marker for each case, so that a refused text is also shown to leave the caller's
        // string as it was.
        std::string name = "before";
        EXPECT_EQ(loneFileArgument(c.text, name), c.name != nullptr);
        EXPECT_EQ(name, c.name ? c.name : "before");
    }
    // A null text is refused like an empty one, again with the name untouched.
    std::string name = "before";
    EXPECT_FALSE(loneFileArgument(nullptr, name));
    EXPECT_EQ(name, "before");
}

}  // namespace
