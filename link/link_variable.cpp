// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/link_variable.h"

// Converts variables to and from the header bytes that announce them, and turns names into
// printable text. variableHeader and readVariableHeader share two layouts, ordinary and backup,
// with 16-bit words low byte first, so that one parses what the other builds. Lengths are cut to
// 16 bits, and nothing is kept between calls.
static void putWord(std::vector<uint8_t>& bytes, size_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

std::vector<uint8_t> variableHeader(const LinkVariable& variable) {
    std::vector<uint8_t> header;
    if (isBackup(variable)) {
        // A missing part is announced with length 0 instead of being indexed.
        putWord(header, variable.parts.size() > 0 ? variable.parts[0].size() : 0);
        header.push_back(backupType);
        putWord(header, variable.parts.size() > 1 ? variable.parts[1].size() : 0);
        putWord(header, variable.parts.size() > 2 ? variable.parts[2].size() : 0);
        putWord(header, variable.backupAddress);
        return header;
    }
    putWord(header, variable.parts.empty() ? 0 : variable.parts[0].size());
    header.push_back(variable.type);
    header.push_back(uint8_t(variable.name.size()));
    header.insert(header.end(), variable.name.begin(), variable.name.end());
    return header;
}

bool readVariableHeader(const uint8_t* header, size_t length, HeaderInfo& info) {
    info = {};
    if (length < 3) return false;
    auto word = [&](size_t at) { return uint16_t(header[at] | header[at + 1] << 8); };
    info.type = header[2];
    // Both tests are needed: nine bytes of another type are an ordinary header with a five-byte
    // name. A backupType header of any other length is tried as the ordinary form below.
    if (info.type == backupType && length == backupHeaderLength) {
        info.partCount = 3;
        info.partLengths[0] = word(0);
        info.partLengths[1] = word(3);
        info.partLengths[2] = word(5);
        info.backupAddress = word(7);
        return true;
    }
    if (length < 4) return false;
    info.nameLength = header[3];
    // The limit keeps the copy below inside info.name; a three-byte name needs a length of exactly
    // 7.
    if (info.nameLength > maxNameLength || length != 4u + info.nameLength) return false;
    info.partCount = 1;
    info.partLengths[0] = word(0);
    for (size_t i = 0; i < info.nameLength; ++i) info.name[i] = char(header[4 + i]);
    return true;
}

std::string printableName(const char* name, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A space becomes "_" as well; the text keeps one character per byte.
        text += c > 0x20 && c < 0x7F ? char(c) : '_';
    }
    return text;
}

std::string printableName(const LinkVariable& variable) {
    if (isBackup(variable)) return "backup";
    return printableName(variable.name.data(), variable.name.size());
}
