// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/calculator_files.h"

#include <cstdio>
#include <cstring>

namespace {

// Converts between the bytes of a calculator file and a CalculatorFile, in both directions.
// Reading checks the outer layer first (signature, size, fixed bytes, data length, checksum) and
// only then hands the data section to the backup or the entry parser, which rely on its bounds
// lying inside the buffer. Writing appends the fields in file order and fills in the data length
// once the section is complete. A failure returns false with a reason, and the output may then be
// partly filled.
constexpr const char* signature = fileSignature;
constexpr uint8_t afterSignature[3] = {0x1A, 0x0C, 0x00};

// Does no bounds check, so the caller must know that at + 1 is inside the vector. The bytes 34 12
// give 0x1234.
uint16_t wordAt(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// Higher bits are dropped silently, which is why part sizes are compared with 0xFFFF before they
// get here.
void putWord(std::vector<uint8_t>& b, size_t value) {
    b.push_back(uint8_t(value));
    b.push_back(uint8_t(value >> 8));
}

// The mask keeps the text to four digits, so a 32-bit sum prints as its 16-bit checksum. For a
// single byte the callers drop the two leading zeros with substr(2).
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

std::string number(size_t value) { return std::to_string(value); }

// The backup in a data section [start, end). Its header length word is 9 and the type 1D.
bool parseBackup(const std::vector<uint8_t>& b, size_t start, size_t end, LinkVariable& v,
                 std::string& reason) {
    if (end - start < 2 + backupHeaderLength) {
        reason = "the backup's header is cut short";
        return false;
    }
    if (wordAt(b, start) != backupHeaderLength) {
        reason =
            "the data section has type 1D, which only a backup has, but its header length is " +
            number(wordAt(b, start)) + " (a backup's is 9)";
        return false;
    }
    const size_t h = start + 2;
    // The type byte sits between the first and second lengths, at h + 2, which is why the offsets
    // go 0, 3, 5 and then 7 for the address.
    const uint16_t lengths[3] = {wordAt(b, h), wordAt(b, h + 3), wordAt(b, h + 5)};
    v = LinkVariable{};
    v.type = backupType;
    v.backupAddress = wordAt(b, h + 7);
    size_t at = h + backupHeaderLength;
    for (int part = 0; part < 3; ++part) {
        const std::string which = "the backup's part " + number(size_t(part + 1));
        // at never passes end, because each advance follows a check of the bytes left. The
        // unsigned subtraction therefore cannot wrap.
        if (end - at < 2) {
            reason = which + " is missing";
            return false;
        }
        if (wordAt(b, at) != lengths[part]) {
            reason = which + " has length " + number(wordAt(b, at)) + " where the header says " +
                     number(lengths[part]);
            return false;
        }
        at += 2;
        if (end - at < lengths[part]) {
            reason = which + " runs past the end of the data section";
            return false;
        }
        v.parts.emplace_back(b.begin() + long(at), b.begin() + long(at + lengths[part]));
        at += lengths[part];
    }
    // The parts must fill the section exactly; leftover bytes make the whole file invalid.
    if (at != end) {
        reason = number(end - at) + " bytes follow the backup's last part";
        return false;
    }
    return true;
}

// Each entry is checked field by field before at moves on, so at stays within end. An entry with a
// two-byte name and three data bytes takes 6 + 2 + 2 + 3 = 13 bytes. Entries read before a bad one
// stay in variables.
bool parseEntries(const std::vector<uint8_t>& b, size_t start, size_t end,
                  std::vector<LinkVariable>& variables, std::string& reason) {
    size_t at = start;
    for (size_t index = 1; at < end; ++index) {
        const std::string which = "variable " + number(index) + " (at offset " + number(at) + ")";
        // Six bytes are the count word, the data length, the type and the name's length. The count
        // word is skipped without a check.
        if (end - at < 6) {
            reason = which + " is cut short";
            return false;
        }
        const uint16_t length = wordAt(b, at + 2);
        LinkVariable v;
        v.type = b[at + 4];
        const uint8_t nameLength = b[at + 5];
        if (nameLength > maxNameLength) {
            reason = which + " has a name of " + number(nameLength) + " bytes (at most 8)";
            return false;
        }
        // A first entry of this type has already sent the file to parseBackup, so this catches one
        // that comes later in a group.
        if (v.type == backupType) {
            reason = which + " has type 1D, which only a backup has, among variables";
            return false;
        }
        at += 6;
        // The extra 2 is the repeated data length, read right after the name.
        if (end - at < size_t(nameLength) + 2) {
            reason = which + " is cut short";
            return false;
        }
        v.name.assign(b.begin() + long(at), b.begin() + long(at + nameLength));
        at += nameLength;
        if (wordAt(b, at) != length) {
            reason = which + "'s two data lengths differ (" + number(length) + " and " +
                     number(wordAt(b, at)) + ")";
            return false;
        }
        at += 2;
        if (end - at < length) {
            reason = which + "'s data runs past the end of the data section";
            return false;
        }
        v.parts.emplace_back(b.begin() + long(at), b.begin() + long(at + length));
        at += length;
        variables.push_back(std::move(v));
    }
    // An empty data section passes the checksum test and never enters the loop, so it is turned
    // down here.
    if (variables.empty()) {
        reason = "the file holds no variable";
        return false;
    }
    return true;
}

}  // namespace

bool parseCalculatorFile(const std::vector<uint8_t>& b, CalculatorFile& file, std::string& reason) {
    file = CalculatorFile{};
    if (b.size() < fileSignatureLength ||
        std::memcmp(b.data(), signature, fileSignatureLength) != 0) {
        reason = "not a calculator file (it does not start with \"**TI85**\")";
        return false;
    }
    // This must come before the length word is read at offset 53 and before fileOverhead is
    // subtracted from the size, which would wrap for a shorter file.
    if (b.size() < fileOverhead) {
        reason = "cut short: " + number(b.size()) +
                 " bytes, less than the 57 of the header and checksum";
        return false;
    }
    if (std::memcmp(b.data() + fileSignatureLength, afterSignature, 3) != 0) {
        reason = "the three bytes after the signature are " + hex4(b[8]).substr(2) + " " +
                 hex4(b[9]).substr(2) + " " + hex4(b[10]).substr(2) + " (1A 0C 00 expected)";
        return false;
    }
    const size_t n = wordAt(b, 53);
    // The sizes must match exactly: a file of 70 bytes has to announce 13.
    if (n != b.size() - fileOverhead) {
        reason = n > b.size() - fileOverhead
                     ? "cut short: the data section should hold " + number(n) +
                           " bytes, the file has " + number(b.size() - fileOverhead)
                     : "the data section holds " + number(n) + " bytes but " +
                           number(b.size() - fileOverhead - n) + " more bytes follow it";
        return false;
    }
    // Adding 65535 bytes of 255 gives 16711425, so 32 bits cannot overflow; only the low 16 are
    // compared.
    uint32_t sum = 0;
    for (size_t i = fileHeaderLength; i < fileHeaderLength + n; ++i) sum += b[i];
    const uint16_t stored = wordAt(b, fileHeaderLength + n);
    if (uint16_t(sum) != stored) {
        reason =
            "checksum error: the file says " + hex4(stored) + ", its data adds up to " + hex4(sum);
        return false;
    }
    // The comment begins after the 8 signature bytes and the 3 fixed ones. It may fill its field
    // with no terminator, hence the bounded strnlen.
    const char* comment = reinterpret_cast<const char*>(b.data() + 11);
    file.comment.assign(comment, strnlen(comment, fileCommentLength));
    while (!file.comment.empty() && file.comment.back() == ' ') file.comment.pop_back();

    const size_t start = fileHeaderLength, end = fileHeaderLength + n;
    // The type is the fifth byte in both layouts, after two words: count and data length for a
    // variable, header length and first part length for a backup. One look at it therefore picks
    // the parser.
    if (n >= 5 && b[start + 4] == backupType) {
        LinkVariable v;
        if (!parseBackup(b, start, end, v, reason)) return false;
        file.variables.push_back(std::move(v));
        return true;
    }
    return parseEntries(b, start, end, file.variables, reason);
}

bool calculatorFileBytes(const CalculatorFile& file, std::vector<uint8_t>& b, std::string& reason) {
    b.assign(signature, signature + fileSignatureLength);
    b.insert(b.end(), afterSignature, afterSignature + 3);
    // A longer comment is cut at 42 bytes and a shorter one is filled with zeros, so the data
    // section starts at its fixed offset.
    for (size_t i = 0; i < fileCommentLength; ++i)
        b.push_back(i < file.comment.size() ? uint8_t(file.comment[i]) : 0);
    putWord(b, 0);  // the data length, set below
    if (file.variables.empty()) {
        reason = "no variable to write";
        return false;
    }
    for (const LinkVariable& v : file.variables) {
        if (isBackup(v)) {
            // Reading expects a backup to take up the whole data section, so one beside other
            // variables could not be read back.
            if (file.variables.size() != 1 || v.parts.size() != 3) {
                reason = "a backup goes alone in its file, with three parts";
                return false;
            }
            putWord(b, backupHeaderLength);
            const std::vector<uint8_t> header = variableHeader(v);
            b.insert(b.end(), header.begin(), header.end());
            for (const auto& part : v.parts) {
                if (part.size() > 0xFFFF) {
                    reason = "a backup part over 65535 bytes";
                    return false;
                }
                putWord(b, part.size());
                b.insert(b.end(), part.begin(), part.end());
            }
            continue;
        }
        // The name limit matches the one parseEntries enforces, and the data must fit the 16-bit
        // length that is written twice.
        if (v.name.size() > maxNameLength || v.parts.size() != 1 || v.parts[0].size() > 0xFFFF) {
            reason = "variable " + printableName(v) + " does not fit a file entry";
            return false;
        }
        putWord(b, 4 + v.name.size());
        putWord(b, v.parts[0].size());
        b.push_back(v.type);
        b.push_back(uint8_t(v.name.size()));
        b.insert(b.end(), v.name.begin(), v.name.end());
        putWord(b, v.parts[0].size());
        b.insert(b.end(), v.parts[0].begin(), v.parts[0].end());
    }
    // Entries that fit one by one can still be too much together: two of 40000 bytes each pass the
    // check above and fail here.
    const size_t n = b.size() - fileHeaderLength;
    if (n > 0xFFFF) {
        reason = "the variables need " + number(n) + " bytes, more than one file's 65535";
        return false;
    }
    // The low byte goes first: a length of 300 is stored as 2C 01.
    b[53] = uint8_t(n);
    b[54] = uint8_t(n >> 8);
    uint32_t sum = 0;
    // The sum runs to the end of the vector, so it has to be taken before the checksum itself is
    // appended.
    for (size_t i = fileHeaderLength; i < b.size(); ++i) sum += b[i];
    putWord(b, sum & 0xFFFF);
    return true;
}

// The types the references agree on, then those one reference gives (ranges, window settings,
// graph databases, picture, program); anything else is named as a group.
const char* extensionForType(uint8_t type) {
    switch (type) {
    case 0x00: return ".85n";
    case 0x01: return ".85c";
    case 0x02:
    case 0x03: return ".85v";
    case 0x04:
    case 0x05: return ".85l";
    case 0x06:
    case 0x07: return ".85m";
    case 0x08:
    case 0x09: return ".85k";
    case 0x0A: return ".85e";
    case 0x0C: return ".85s";
    case 0x0B:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
    case 0x1B: return ".85r";
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10: return ".85d";
    case 0x11: return ".85i";
    case 0x12: return ".85p";
    case backupType: return ".85b";
    default: return ".85g";
    }
}
