// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator's files as computers keep them: single-variable and group files (.85n,
// .85p, ..., .85g) and backups (.85b).
//
//   offset  size  content
//   0       8     "**TI85**"
//   8       3     1A 0C 00
//   11      42    comment, zero-terminated or padded with spaces
//   53      2     n, the length of the data section (the file's size - 57)
//   55      n     the data section
//   55 + n  2     checksum: the low 16 bits of the sum of the data section's bytes
//
// A variable file's data section holds one or more entries, each: a 16-bit count (not relied
// on when reading; written as 4 + name length), the data length, the type byte, the name's
// length, the name (0 to 8 bytes), the data length again, the data. A backup's data section:
// a 16-bit header length (9), the three parts' header as the cable carries it (first length,
// type 1D, second and third lengths, address), then each part as its length and its bytes.
// All numbers are little-endian.

#include <cstdint>
#include <string>
#include <vector>

#include "link/link_variable.h"

inline constexpr char fileSignature[] = "**TI85**";
inline constexpr size_t fileSignatureLength = sizeof fileSignature - 1;
inline constexpr size_t fileCommentLength = 42;
inline constexpr size_t fileHeaderLength = 55;  // up to the data section
inline constexpr size_t fileOverhead = fileHeaderLength + 2;

struct CalculatorFile {
    std::string comment;                  // up to 42 bytes
    std::vector<LinkVariable> variables;  // a backup file: the one backup
};

// Reads a file's bytes. False, with the reason in words (no file name), when any field is
// wrong: the size, the signature, the bytes after it, the data length, the checksum, an
// entry's lengths, name or bounds, or a backup's parts.
bool parseCalculatorFile(const std::vector<uint8_t>& bytes, CalculatorFile& file,
                         std::string& reason);

// The file's bytes. False (and the reason) when the variables do not fit one file: a name over
// 8 bytes, a data section over 65535 bytes, a backup with others. What parseCalculatorFile read
// is written back as the same bytes, normalised in three places: the comment is its text
// followed by zeros (trailing blanks and whatever followed a terminator are dropped), each
// entry's first word is 4 + its name's length, and the checksum matches the data section.
bool calculatorFileBytes(const CalculatorFile& file, std::vector<uint8_t>& bytes,
                         std::string& reason);

// The extension of a single-variable file of this type (".85p"), ".85b" for a backup, ".85g"
// for a type this table does not know.
const char* extensionForType(uint8_t type);
