// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// loadState (hardware/machine_files.h) through the real file code on a file of the scratch
// folder (see file_shapes.h). It always gives 1. A file of exactly 32800 bytes becomes the
// machine: RAM, the latches (the ROM page taken modulo 8) and the register block are its bytes,
// and the cold-start flag stays clear. Anything else (no file, a folder, a shorter or a longer
// file) is a cold reset: PC 0, SP 0xF000, the latches 00 00 0F 01 00 0B and the cold-start flag
// set, RAM and every other register as they were.
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/run_loop.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "tests/fuzz/file_shapes.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool sameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetCore();
    resetHardware();
    resetMachineFiles();
    const FuzzedFile file = fuzzedFile(data, size, sizeof(StateFile));
    placeFuzzedFile(file, "state.bin", setStateFileName);

    // A machine that differs from the file and from the cold reset everywhere.
    auto* image = reinterpret_cast<uint8_t*>(&stateImage);
    for (size_t i = 0; i < sizeof stateImage; ++i) image[i] = uint8_t(i * 31 + 17);
    auto* registers = reinterpret_cast<uint8_t*>(&regs);
    for (size_t i = 0; i < sizeof regs; ++i) registers[i] = uint8_t(i * 13 + 101);
    const StateFile imageBefore = stateImage;
    const RegisterBlock regsBefore = regs;

    checkRule(loadState() == 1, "loading the state always gives 1");
    if (file.shape == FileShape::Whole && file.bytes.size() == sizeof(StateFile)) {
        StateFile expected;
        std::memcpy(&expected, file.bytes.data(), sizeof expected);
        expected.latches.romPage &= 7;
        checkRule(sameBytes(&stateImage.ram, &expected.ram, sizeof expected.ram),
                  "RAM is the file's first 32768 bytes");
        checkRule(sameBytes(&stateImage.latches, &expected.latches, sizeof expected.latches),
                  "the latches are the file's, the ROM page modulo 8");
        checkRule(sameBytes(&regs, &expected.registerSlot, sizeof regs),
                  "the register block is the file's");
        checkRule(!coldStart, "a state read in full is no cold start");
        return 0;
    }
    checkRule(sameBytes(&stateImage.ram, &imageBefore.ram, sizeof imageBefore.ram),
              "a cold reset leaves RAM as it was");
    const PortLatches reset{0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B};
    checkRule(sameBytes(&stateImage.latches, &reset, sizeof reset),
              "a cold reset sets the latches 00 00 0F 01 00 0B");
    RegisterBlock expected = regsBefore;
    expected.pc = 0x0000;
    expected.sp = 0xF000;
    checkRule(sameBytes(&regs, &expected, sizeof regs),
              "a cold reset sets PC 0 and SP 0xF000 and keeps the other registers");
    checkRule(coldStart, "a cold reset sets the cold-start flag");
    return 0;
}
