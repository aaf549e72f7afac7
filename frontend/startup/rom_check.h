// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Why a file cannot serve as the ROM image, in words for the user, and what a file dropped on
// the window is. The check reads the file as loadRom (hardware/machine_files.h) would, through
// the program's file calls (hardware/file_host.h), and looks at it first, so that a folder or a
// pipe is refused without being opened.

#include <cstdint>
#include <string>

enum class RomProblem {
    None,          // a ROM image of version 10.0
    Missing,       // no file of that name (or a folder of the path is missing)
    NotAFile,      // a folder, a device, a pipe
    Unreadable,    // it exists but cannot be read (detail: why, as a phrase)
    TooShort,      // fewer than romSize bytes (size: how many)
    WrongVersion,  // no "10.0" at the version mark (mark: the four bytes found)
};

struct RomCheck {
    RomProblem problem = RomProblem::None;
    uint64_t size = 0;   // TooShort
    char mark[4] = {};   // WrongVersion
    std::string detail;  // Unreadable
};

RomCheck checkRomFile(const char* name);

// One sentence that names the file and the reason, for a dialog: "FILE does not exist.",
// "FILE holds 1000 bytes; a ROM image has 131072.", ... Empty for None.
std::string describeRomProblem(const char* name, const RomCheck& check);

// loadRom (hardware/machine_files.h) for the image named by romFileName, looked at first so that
// a folder or a pipe is never opened: its result, and on -1 or -2 the reason as
// describeRomProblem words it.
int loadCheckedRom(std::string& reason);

// Why the state file named for a start cannot be read, as one sentence that names it ("... is
// not a calculator state file: it has 900 bytes, a state file 32800."; a longer file too), or
// empty when it can be read or does not exist yet (a first start). The calculator then starts
// afresh, and the save leaves such a file as it is.
std::string describeUnusableStateFile(const char* name);

// What a file dropped on the window is taken for: a calculator file (variables, programs,
// backups: they start with "**TI85**", link/calculator_files.h) is for the link cable; anything
// else is offered as the ROM image (and checked as one).
enum class DroppedFile { CalculatorFile, RomCandidate };

DroppedFile classifyDroppedFile(const char* name);

inline constexpr char calculatorFileSignature[] = "**TI85**";
