// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The files that the loaders' fuzz targets hand to the real file code, described by a few bytes
// of the input so that short inputs reach every case: no file, a folder, a file shorter than
// the loader reads, exactly as long, or longer. Its bytes repeat the rest of the input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "frontend/posix/posix_files.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"
#include "tests/fuzz/fuzz_check.h"

enum class FileShape { Missing, Folder, Short, Whole };

struct FuzzedFile {
    FileShape shape;
    std::string bytes;  // for Short and Whole
};

// wanted: the number of bytes the loader reads. The first input byte picks the shape, the
// second how much shorter or longer the file is; the rest fills it.
inline FuzzedFile fuzzedFile(const uint8_t* data, size_t size, size_t wanted) {
    const uint8_t shape = size > 0 ? data[0] : 0, delta = size > 1 ? data[1] : 0;
    const uint8_t* fill = size > 2 ? data + 2 : nullptr;
    const size_t fillSize = size > 2 ? size - 2 : 0;
    FuzzedFile file{FileShape::Whole, {}};
    size_t length = wanted;
    switch (shape % 8) {
    case 0: file.shape = FileShape::Missing; return file;
    case 1: file.shape = FileShape::Folder; return file;
    case 2: length = fillSize; break;                     // the rest of the input as it is
    case 3: length = wanted - 1 - delta % wanted; break;  // shorter
    case 4: length = wanted + delta; break;               // longer
    default: break;                                       // exactly as long
    }
    file.shape = length >= wanted ? FileShape::Whole : FileShape::Short;
    file.bytes.resize(length);
    for (size_t i = 0; i < length; ++i) {
        const size_t round = fillSize ? i / fillSize : 0;
        file.bytes[i] = char(fillSize ? uint8_t(fill[i % fillSize] ^ round) : uint8_t(i * 7));
    }
    return file;
}

// Lays the file out in the scratch folder under `leaf` (nothing there for Missing) and gives
// its path to `setName`, a setter of hardware/machine_files.h.
// The machine files reach the disk through the POSIX file calls, installed here.
inline void placeFuzzedFile(const FuzzedFile& file, const char* leaf,
                            bool (*setName)(std::string_view)) {
    installFileHost(posixFileHost());
    const std::filesystem::path path = scratchFolder() / leaf;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    if (file.shape == FileShape::Folder) std::filesystem::create_directory(path);
    if (file.shape == FileShape::Short || file.shape == FileShape::Whole)
        writeScratchFile(path, file.bytes);
    checkRule(setName(path.string()), "the scratch file's name fits");
}
