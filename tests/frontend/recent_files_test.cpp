// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recent files' lists: a name used again moves to the front instead of repeating, the
// sixth name pushes out the oldest, an empty name is never kept; a list read back from the
// settings keeps that shape whatever the file held.
#include "frontend/session/recent_files.h"

#include <gtest/gtest.h>

#include "tests/test_names.h"

namespace {

using Names = std::vector<std::string>;

struct RememberCase {
    const char* what;
    Names before;
    const char* name;
    Names after;
};

class RememberTest : public ::testing::TestWithParam<RememberCase> {};

TEST_P(RememberTest, KeepsTheNewestFirstEachOnce) {
    Names list = GetParam().before;
    rememberRecent(list, GetParam().name);
    EXPECT_EQ(list, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberTest,
    ::testing::Values(
        RememberCase{"first", {}, "a", {"a"}},
        RememberCase{"new in front", {"a", "b"}, "c", {"c", "a", "b"}},
        RememberCase{"used again", {"a", "b", "c"}, "c", {"c", "a", "b"}},
        RememberCase{"already first", {"a", "b"}, "a", {"a", "b"}},
        RememberCase{"oldest goes", {"a", "b", "c", "d", "e"}, "f", {"f", "a", "b", "c", "d"}},
        RememberCase{"full, used again", {"a", "b", "c", "d", "e"}, "e", {"e", "a", "b", "c", "d"}},
        RememberCase{"empty name", {"a"}, "", {"a"}}),
    [](const auto& param) { return caseName(param.index, param.param.what); });

TEST(RecentFromSettings, DropsEmptyNamesRepeatsAndTheSurplus) {
    EXPECT_EQ(recentFromSettings({"a", "", "b", "a", "c", "d", "e", "f", "g"}),
              (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(recentFromSettings({}), Names{});
}

}  // namespace
