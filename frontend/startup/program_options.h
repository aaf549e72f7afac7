#pragma once
// The command line of the native window program:
//   abacore [--rom FILE] [--ram FILE] [--scale N] [--demo] [--version] [--help]
// with "--option=VALUE" as well as "--option VALUE", and the Windows program's "/rom:FILE" and
// "/ram:FILE" (read as it reads them, frontend/startup/command_line.h: a value ends at "/" or a
// blank, so they name files of the current folder). A later name wins. Nothing global is changed:
// the second start of the program hands its arguments to the running copy, whose files stay.

#include <cstdint>
#include <string>

struct ProgramOptions {
    std::string romName;    // empty when none was named
    std::string stateName;  // empty when none was named
    uint32_t scale = 0;     // 1 to maxWindowScale; 0 when not given
    bool demo = false;      // run the built-in test firmware
    bool showVersion = false;
    bool showHelp = false;
};

inline constexpr uint32_t maxWindowScale = 3;

// Reads arguments[0 .. count) (without the program's name). False on bad usage, with `error`
// saying what was wrong in a sentence that names the argument.
bool parseProgramOptions(int count, const char* const* arguments, ProgramOptions& options,
                         std::string& error);

// The text of --help and --version.
extern const char programUsage[];
extern const char programVersion[];
