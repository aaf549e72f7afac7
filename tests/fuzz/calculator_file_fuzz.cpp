// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calculator-file reader (link/calculator_files.h: parseCalculatorFile, written back with
// calculatorFileBytes) against the file format, read here on its own. The input is the file's
// bytes, in a buffer of exactly their size, so that a read past the end is caught by
// AddressSanitizer. An oracle checks the layout from the format's table: the signature, the
// three bytes after it, the data length against the size, the checksum, then either a backup
// (header length 9, type 1D, three parts whose lengths match the header and fill the data
// section) or one or more variable entries (two equal data lengths, a name of at most 8 bytes,
// a type other than 1D, each inside the data section, nothing left over).
// The reader must accept exactly those files, give every refusal a reason, and every file it
// accepts must write back to its own bytes, but for the documented normalisation: the comment
// zero-padded after its text (its trailing blanks and whatever followed its terminator
// dropped), each entry's first word 4 + its name's length, and the checksum to match; the
// bytes written read back to the same variables.
#include <cstdint>
#include <string>
#include <vector>

#include "link/calculator_files.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t headerSize = 55, commentAt = 11, commentSize = 42, lengthAt = 53;

unsigned word(const Bytes& b, size_t at) { return unsigned(b[at] | b[at + 1] << 8); }

void setWord(Bytes& b, size_t at, unsigned value) {
    b[at] = uint8_t(value);
    b[at + 1] = uint8_t(value >> 8);
}

unsigned dataSum(const Bytes& b, size_t n) {
    unsigned sum = 0;
    for (size_t i = headerSize; i < headerSize + n; ++i) sum += b[i];
    return sum & 0xFFFF;
}

bool wellFormedBackup(const Bytes& b, size_t at, size_t end) {
    if (end - at < 11 || word(b, at) != 9 || b[at + 4] != 0x1D) return false;
    const unsigned lengths[3] = {word(b, at + 2), word(b, at + 5), word(b, at + 7)};
    at += 11;
    for (unsigned length : lengths) {
        if (end - at < 2 || word(b, at) != length || end - at - 2 < length) return false;
        at += 2 + length;
    }
    return at == end;
}

// The entries from `at` to `end`; their first words' offsets go to `counts`.
bool wellFormedEntries(const Bytes& b, size_t at, size_t end, std::vector<size_t>& counts) {
    if (at == end) return false;  // no variable
    while (at < end) {
        if (end - at < 6) return false;
        const unsigned length = word(b, at + 2), nameLength = b[at + 5];
        if (nameLength > 8 || b[at + 4] == 0x1D) return false;
        if (end - at - 6 < nameLength + 2u) return false;
        if (word(b, at + 6 + nameLength) != length) return false;
        if (end - at - 8 - nameLength < length) return false;
        counts.push_back(at);
        at += 8 + nameLength + length;
    }
    return true;
}

bool wellFormed(const Bytes& b, std::vector<size_t>& counts) {
    static const uint8_t start[11] = {'*', '*', 'T', 'I', '8', '5', '*', '*', 0x1A, 0x0C, 0x00};
    if (b.size() < headerSize + 2) return false;
    for (size_t i = 0; i < sizeof start; ++i)
        if (b[i] != start[i]) return false;
    const size_t n = word(b, lengthAt);
    if (n != b.size() - headerSize - 2 || dataSum(b, n) != word(b, headerSize + n)) return false;
    const size_t end = headerSize + n;
    if (n >= 5 && b[headerSize + 4] == 0x1D) return wellFormedBackup(b, headerSize, end);
    return wellFormedEntries(b, headerSize, end, counts);
}

// The bytes a well-formed file is written back as.
Bytes normalised(Bytes b, const std::vector<size_t>& counts) {
    size_t text = 0;
    while (text < commentSize && b[commentAt + text] != 0) ++text;
    while (text > 0 && b[commentAt + text - 1] == ' ') --text;
    for (size_t i = text; i < commentSize; ++i) b[commentAt + i] = 0;
    for (size_t at : counts) setWord(b, at, 4u + b[at + 5]);
    const size_t n = word(b, lengthAt);
    setWord(b, headerSize + n, dataSum(b, n));
    return b;
}

bool sameVariables(const CalculatorFile& a, const CalculatorFile& b) {
    if (a.comment != b.comment || a.variables.size() != b.variables.size()) return false;
    for (size_t i = 0; i < a.variables.size(); ++i) {
        const LinkVariable &x = a.variables[i], &y = b.variables[i];
        if (x.type != y.type || x.name != y.name || x.parts != y.parts ||
            x.backupAddress != y.backupAddress)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    std::vector<size_t> counts;
    const bool expected = wellFormed(bytes, counts);

    CalculatorFile file;
    std::string reason;
    const bool accepted = parseCalculatorFile(bytes, file, reason);
    checkRule(accepted == expected, "a file is accepted exactly when it keeps the format");
    if (!accepted) {
        checkRule(!reason.empty(), "every refusal says why");
        return 0;
    }
    checkRule(!file.variables.empty(), "an accepted file holds a variable");
    checkRule(file.comment.size() <= commentSize, "the comment fits its field");

    Bytes written;
    std::string why;
    checkRule(calculatorFileBytes(file, written, why), "an accepted file can be written back");
    checkRule(written == normalised(bytes, counts),
              "written back, a file gives its own bytes but for the documented normalisation");

    CalculatorFile again;
    checkRule(parseCalculatorFile(written, again, why), "the bytes written read back");
    checkRule(sameVariables(file, again), "the bytes written read back to the same variables");
    return 0;
}
