// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What every fuzz target shares: the rule check, and a scratch folder for targets that go
// through the real file code. Each target defines LLVMFuzzerTestOneInput; libFuzzer drives it
// in the fuzzing build (tools/fuzz.sh), tests/fuzz/replay_main.cpp in the ordinary builds.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The input being replayed, named in a failure report (libFuzzer names its own).
inline const char* fuzzInputName = nullptr;

// A broken rule ends the run as a crash, which libFuzzer records and the replay reports.
inline void checkRule(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: rule broken: %s%s%s\n", rule, fuzzInputName ? "\n  input: " : "",
                 fuzzInputName ? fuzzInputName : "");
    std::abort();
}

// A folder of this process's own, removed when it ends normally.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "abacore-fuzz-XXXXXX").string();
        checkRule(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The oracles' reading of a number: decimal digits only (one at least), at most maxValue.
inline bool readNumber(const std::string& text, uint64_t maxValue, uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
        if (value > maxValue) return false;
    }
    return true;
}

inline void writeScratchFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    checkRule(out.good(), "the input file can be written");
}
