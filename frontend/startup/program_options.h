// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The command line of the native window program:
//   abacore [--rom FILE] [--ram FILE] [--scale N] [--demo] [--symbols FILE] [--version]
//           [--help] [FILE...]
// with "--option=VALUE" as well as "--option VALUE", and the Windows program's "/rom:FILE" and
// "/ram:FILE" (read as it reads them, frontend/startup/command_line.h: a value ends at "/" or a
// blank, so they name files of the current folder). A later name wins. Any other argument that
// does not start with "-", and every one after "--", is a file to open as a dropped one (a name
// or a URI, as a file manager's "Open with" hands it over); the program makes sense of it.
// Nothing global is changed: the second start of the program hands its arguments to the running
// copy, whose files stay.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ProgramOptions {
    std::string romName;      // empty when none was named
    std::string stateName;    // empty when none was named
    uint32_t scale = 0;       // 1 to maxWindowScale; 0 when not given
    bool demo = false;        // run the built-in test firmware
    std::string symbolsName;  // the debugger's symbol file; empty when none was named
    bool showVersion = false;
    bool showHelp = false;
    std::vector<std::string> files;  // to open, in their order, as given
};

inline constexpr uint32_t maxWindowScale = 3;
// A file to open is a name or a URI shorter than this (a URI's escapes make it longer).
inline constexpr size_t openedFileCapacity = 4096;

// Reads arguments[0 .. count) (without the program's name). False on bad usage, with `error`
// saying what was wrong in a sentence that names the argument.
bool parseProgramOptions(int count, const char* const* arguments, ProgramOptions& options,
                         std::string& error);

// The text of --help and --version.
extern const char programUsage[];
extern const char programVersion[];
