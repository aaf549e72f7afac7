// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A variable as the cable carries it: its type, its name and its data, and the VAR packet's
// data (the variable header) that announces it.
//
// A variable's header: its 16-bit data length, the type byte, the name's length and the name
// (0 to 8 bytes, no padding: window settings have none); one DATA packet carries the data. A backup
// (the calculator's whole memory, type backupType) has a header of its own, nine bytes: the first
// part's length, the type, the second and third parts' lengths and a 16-bit address; three DATA
// packets carry the three parts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint8_t backupType = 0x1D;
inline constexpr size_t maxNameLength = 8;
inline constexpr size_t backupHeaderLength = 9;
inline constexpr size_t maxHeaderLength = 4 + maxNameLength;

struct LinkVariable {
    uint8_t type = 0;
    std::string name;                         // the name's bytes as the calculator has them
    std::vector<std::vector<uint8_t>> parts;  // one for a variable, three for a backup
    uint16_t backupAddress = 0;               // backups only
};

inline bool isBackup(const LinkVariable& v) { return v.type == backupType; }

// The VAR packet's data for the variable. The caller has checked the name and the lengths.
std::vector<uint8_t> variableHeader(const LinkVariable& variable);

// What a received header announces. False when it is no header of either form (a name of more
// than 8 bytes, or a length that does not match the name's).
struct HeaderInfo {
    uint8_t type;
    uint8_t partCount;
    uint16_t partLengths[3];
    uint16_t backupAddress;
    uint8_t nameLength;
    char name[maxNameLength];
};
bool readVariableHeader(const uint8_t* header, size_t length, HeaderInfo& info);

// The name as text for messages and file names: printable ASCII kept, anything else as "_"
// ("backup" for a backup).
std::string printableName(const LinkVariable& variable);
std::string printableName(const char* name, size_t length);
