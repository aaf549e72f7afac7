// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The command line: "/rom:NAME" names the ROM image and "/ram:NAME" the state file. Option
// names match without regard to case; a value runs up to the next "/", blank, tab, line feed or
// carriage return and may be empty; a value of 260 characters or more is skipped (the earlier
// name stays); a later option wins; everything else is ignored. Fills romFileName() and
// stateFileName() (hardware/machine_files.h). A null text changes nothing.

#include <cstddef>

// Which options were skipped because their value was too long (the earlier name stays), so
// that a program can tell the user which file it uses instead.
struct CommandLineResult {
    bool romNameTooLong = false;
    bool stateNameTooLong = false;
    bool romNameTaken = false;  // a /rom: value was taken (the last one taken is the name)
    bool stateNameTaken = false;
};

CommandLineResult parseCommandLine(const char* text);

// The same into the caller's buffers of fileNameCapacity bytes (a buffer keeps what it held
// when no value is taken for it), for a program that reads a command line without changing the
// names in use: the native program's second start hands its arguments to the running copy.
CommandLineResult parseCommandLineInto(const char* text, char* romName, char* stateName);

// The notice a program shows when parseCommandLine skipped a value as too long, so that the
// user knows which file is used instead (the name that stayed): a paragraph for each skipped
// option, ROM first, separated by a blank line. Returns false, with an empty text, when
// nothing was skipped.
//   "The ROM file name given with /rom: is too long (260 characters or more). The ROM image
//    is read from <romFileName> instead."
//   "The state file name given with /ram: is too long (260 characters or more). The
//    calculator state is read from and saved to <stateFileName> instead."
inline constexpr size_t nameTooLongNoticeCapacity = 1024;  // both, with names of 259 characters

bool formatNameTooLongNotice(const CommandLineResult& result,
                             char (&text)[nameTooLongNoticeCapacity]);
