#pragma once
// A machine as at program start (resetCore and resetHardware: registers, RAM, ROM, latches, key
// and ON-key state all zero, no cold start, no cable, the default file names), the POSIX file
// calls and a scratch folder of its own for the files a test writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/run_loop.h"
#include "frontend/posix/posix_files.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class MachineTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        resetCore();
        resetHardware();
        resetMachineFiles();
        installFileHost(posixFileHost());
        std::string pattern = (fs::temp_directory_path() / "abacore-hw-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static void writeFile(const fs::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    static Bytes readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // The names in a folder, to show that nothing was left behind.
    static std::vector<std::string> listing(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static Bytes pattern(size_t n, unsigned seed) {
        Bytes bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 131 + seed + (i >> 8));
        return bytes;
    }

    static Bytes latchBytes() {
        const auto* p = reinterpret_cast<const uint8_t*>(&stateImage.latches);
        return Bytes(p, p + sizeof stateImage.latches);
    }

    static Bytes ramBytes() { return Bytes(ram, ram + ramSize); }
};
