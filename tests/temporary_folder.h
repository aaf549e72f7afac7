// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A folder of a test's own for its files, under the system's temporary folder (ctest runs the
// tests side by side in processes of their own, and other builds on the machine may run the
// same tests at the same time), removed with all it holds when the test ends; and the file
// helpers the tests that use one share. FolderTest gives a fixture one.

#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { remove(); }

    // Makes a new folder named prefix-XXXXXX (the one made before is removed); false when none
    // could be made.
    bool create(const char* prefix) {
        remove();
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return false;
        path_ = pattern;
        return true;
    }

    // Removes the folder and all it holds; its permissions first given back, in case a test
    // took them away.
    void remove() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
        path_.clear();
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fixture Base with a folder of the test's own in `folder`, made after Base's SetUp.
template <class Base = ::testing::Test>
class FolderTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        std::string prefix = "abacore-";
        prefix += ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : prefix)
            if (c == '/') c = '-';
        ASSERT_TRUE(scratch_.create(prefix.c_str()));
        folder = scratch_.path();
    }

    std::filesystem::path folder;

private:
    TemporaryFolder scratch_;
};

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a folder, sorted, to show what a test left there.
inline std::vector<std::string> listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
