// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
#include "tests/temporary_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class MachineTest : public ::testing::Test {
protected:
    TemporaryFolder scratch;
    fs::path folder;

    void SetUp() override {
        resetCore();
        resetHardware();
        resetMachineFiles();
        installFileHost(posixFileHost());
        ASSERT_TRUE(scratch.create("abacore-hw"));
        folder = scratch.path();
    }

    static void writeFile(const fs::path& path, const Bytes& bytes) { writeBytes(path, bytes); }
    static Bytes readFile(const fs::path& path) { return readBytes(path); }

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
