// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the firmware's end-to-end tests share: a work folder of each test's own, a run of
// abacore-headless in it with the test ROM and a key script, the files it leaves, and the
// comparison of its LCD pictures with the fixtures in fixtures/ (ABACORE_UPDATE_FIXTURES=1
// writes them there instead). A test target defines ABACORE_HEADLESS, ABACORE_TEST_ROM and
// FIXTURE_DIR.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text as one shell word.
inline std::string quoted(const std::string& text) {
    std::ostringstream word;
    word << '\'';
    for (char c : text) {
        if (c == '\'') word << "'\\''";
        else word << c;
    }
    word << '\'';
    return word.str();
}

// The running test's own folder below `root`, empty, with the test ROM in it as test.rom (a
// name without "/", as the window program's command line takes it).
inline std::filesystem::path freshWorkFolder(const std::filesystem::path& root) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path work = root / name;
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(ABACORE_TEST_ROM, work / "test.rom");
    return work;
}

struct RunnerResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the runner in `work` with the test ROM, the state file `state` (a name in the work
// folder), the key script and the options; its standard output and error are kept there too.
inline RunnerResult runHeadless(const std::filesystem::path& work, const std::string& state,
                                const std::vector<std::string>& script,
                                const std::vector<std::string>& options) {
    {
        std::ofstream keys(work / "keys.txt");
        for (const auto& line : script) keys << line << "\n";
    }
    std::ostringstream command;
    command << "cd " << quoted(work.string()) << " && " << quoted(ABACORE_HEADLESS)
            << " /rom:test.rom " << quoted("/ram:" + state) << " --script keys.txt";
    for (const auto& option : options) command << " " << quoted(option);
    command << " >stdout.txt 2>stderr.txt";
    RunnerResult result;
    int status = std::system(command.str().c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readText(work / "stdout.txt");
    result.err = readText(work / "stderr.txt");
    return result;
}

// The 64 rows of 128 LCD pixels of a P4 picture of any whole scale, lit pixels (white in the
// file) as '#'; none when it is not such a picture.
inline std::vector<std::string> lcdRows(const std::vector<uint8_t>& pbm) {
    std::string text(pbm.begin(), pbm.end());
    std::istringstream header(text);
    std::string magic;
    unsigned width = 0, height = 0;
    header >> magic >> width >> height;
    if (magic != "P4" || width < 128 || width % 128 != 0 || height != width / 2) return {};
    size_t start = size_t(header.tellg()) + 1;
    size_t rowBytes = (width + 7) / 8;
    if (pbm.size() < start + rowBytes * height) return {};
    unsigned scale = width / 128;
    std::vector<std::string> rows;
    for (unsigned y = 0; y < 64; ++y) {
        std::string row;
        const uint8_t* bits = pbm.data() + start + rowBytes * y * scale;
        for (unsigned x = 0; x < width; x += scale)
            row += (bits[x / 8] >> (7 - x % 8) & 1) ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// Two P4 pictures as text, actual left and expected right, one text row per LCD row; rows
// that differ are marked with '<'.
inline std::string sideBySide(const std::vector<uint8_t>& actual,
                              const std::vector<uint8_t>& expected) {
    std::vector<std::string> left = lcdRows(actual), right = lcdRows(expected);
    if (left.empty() || right.empty()) return "(not a P4 picture of the LCD)";
    std::ostringstream text;
    for (size_t y = 0; y < left.size(); ++y)
        text << left[y] << (left[y] == right[y] ? "   " : " < ") << right[y] << "\n";
    return text.str();
}

// Compares a picture the runner wrote in `work` with fixtures/<fixture>, or stores it there.
inline void expectPicture(const std::filesystem::path& work, const std::string& written,
                          const std::string& fixture) {
    std::vector<uint8_t> actual = readBytes(work / written);
    ASSERT_FALSE(actual.empty()) << written << " was not written";
    std::filesystem::path expectedPath = std::filesystem::path(FIXTURE_DIR) / fixture;
    if (std::getenv("ABACORE_UPDATE_FIXTURES")) {
        std::filesystem::copy_file(work / written, expectedPath,
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    std::vector<uint8_t> expected = readBytes(expectedPath);
    ASSERT_FALSE(expected.empty()) << expectedPath << " is missing";
    EXPECT_TRUE(actual == expected) << written << " differs from " << expectedPath << "\n"
                                    << sideBySide(actual, expected);
}
