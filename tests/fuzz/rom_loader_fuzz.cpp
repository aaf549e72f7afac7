// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// loadRom (hardware/machine_files.h) through the real file code on a file of the scratch folder
// (see file_shapes.h): no file, a folder, or a file shorter than 131072 bytes gives -1; a file
// of at least that length gives its first 131072 bytes as the ROM image with the patches
// applied and nothing else changed, and 1 when the version mark at 0x328A reads "10.0", else -2.
// A whole file gets the version mark "10.0" when the first input byte is even; when it is odd,
// the mark is whatever the filling puts there, so that both outcomes are reached.
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/run_loop.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "tests/fuzz/file_shapes.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetCore();
    resetHardware();
    resetMachineFiles();
    FuzzedFile file = fuzzedFile(data, size, romSize);
    if (file.shape == FileShape::Whole && size > 0 && data[0] % 2 == 0)
        std::memcpy(file.bytes.data() + versionMarkOffset, versionMark, sizeof versionMark);

    placeFuzzedFile(file, "rom.bin", setRomFileName);
    std::memset(romImage, 0xA5, romSize);

    const int result = loadRom();
    if (file.shape != FileShape::Whole) {
        checkRule(result == -1, "a ROM that cannot be read in full gives -1");
        if (file.shape != FileShape::Short)
            for (uint32_t i = 0; i < romSize; ++i)
                checkRule(romImage[i] == 0xA5, "no file and a folder leave the ROM image alone");
        return 0;
    }
    std::string expected = file.bytes.substr(0, romSize);
    for (const RomPatch& patch : romPatches) expected[patch.offset] = char(patch.value);
    checkRule(std::memcmp(romImage, expected.data(), romSize) == 0,
              "the ROM image is the file's first 131072 bytes with the patches applied");
    const bool marked = std::memcmp(expected.data() + versionMarkOffset, "10.0", 4) == 0;
    checkRule(result == (marked ? 1 : -2), "the version mark decides between 1 and -2");
    return 0;
}
