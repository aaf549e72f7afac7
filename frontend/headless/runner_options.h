// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headless runner's arguments (runnerUsage gives the whole list): read into RunnerOptions
// without running anything, then the file names handed to the machine files. Kept apart from
// the runner itself so that the tests and the fuzz target can drive the parser alone.
//
// The rules the parser keeps:
//   - every argument is an option of the list, a value of the option before it, or a "/"
//     argument made only of "/rom:VALUE" and "/ram:VALUE" pieces (names in any case, each
//     value up to the next "/", no blank in it), read as the window program reads its command
//     line (frontend/startup/command_line.h);
//   - numbers are plain decimal digits: --ticks at most maxTicks, --scale 1 to
//     maxPictureScale, --busy-limit any 32-bit count;
//   - --screenshot names a .png or .pbm file, --gif a .gif file; --event and every line of a
//     --script file are script lines (frontend/headless/key_script.h, link_script.h), and none
//     lies after the last tick;
//   - the file names come as given: a /rom: or /ram: value, overridden by --rom or --ram, of 1
//     to fileNameCapacity - 1 characters (the machine files' setters decide the length);
//   - --demo names no ROM image (no --rom, no /rom:), and its state file is demoStateFileName
//     unless --ram or /ram: names one.
// --help (or -h) and --version stop the reading: what follows is not looked at.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/headless/debug_script.h"
#include "frontend/headless/key_script.h"
#include "frontend/headless/link_script.h"
#include "frontend/session/pacer.h"
#include "hardware/timing.h"

// Ten thousand times the default run, about 19 months of real time; the tick counter cannot
// wrap below it.
inline constexpr uint32_t maxTicks = 1000000000;
static_assert(maxTicks < UINT32_MAX);

// A --script file: a regular file or a named pipe, of lines of at most maxScriptLineLength
// characters and at most maxScriptSize bytes in all.
inline constexpr size_t maxScriptLineLength = 4096;
inline constexpr size_t maxScriptSize = size_t(16) << 20;

struct RunnerOptions {
    uint32_t ticks = 100;
    bool realtime = false;
    uint32_t busyLimit = 1000;  // ms to wait for a halt before the ticks follow the clock
    std::string screenshot;
    std::string gif;  // --gif: the recording's file ("" when not given)
    unsigned scale = 1;
    bool save = false;
    std::string windowCommandLine;    // the "/" arguments, for parseCommandLine
    std::string romName, stateName;   // --rom, --ram ("" when not given)
    std::string loadState;            // --load-state ("" when not given)
    std::vector<ScriptEvent> events;  // in tick order, those of one tick as given
    LinkOptions link;
    DebugOptions debug;
    bool showVersion = false;                           // --version: print the version line and end
    TimingMode timing = TimingMode::KeyEvents;          // --timing keys|hardware
    EmulationSpeed speed = EmulationSpeed::Calculator;  // --speed, with --realtime
    bool speedGiven = false;
    bool timingReport = false;  // --timing-report: the T-states, host and CPU time on stderr
    bool demo = false;          // --demo: the built-in test firmware instead of a ROM image
};

// The state file of a --demo run unless one is named, so that the demo never writes over the
// calculator's own state.
inline constexpr char demoStateFileName[] = "Demo-stat.bin";

// What a refused argument list is refused for: one line for the user.
struct UsageError {
    std::string message;
};

// Reads argv[1] to argv[argc - 1] into `options`, each --name=value taken as --name value.
// Returns false for --help; --version ends the reading too, with showVersion set. Throws
// UsageError for an argument list that breaks a rule. Script files are read through the platform's
// file calls (a folder is refused), which the program installs first.
bool parseArguments(int argc, char** argv, RunnerOptions& options);

// Gives the machine files the names (hardware/machine_files.h): /rom: and /ram: as the window
// program reads them, then --rom and --ram. A name that the setters refuse as too long, or an
// empty one, throws UsageError; the names may have changed then.
void setFileNames(const RunnerOptions& options);

// The --help text of the options (the link's follow in linkUsage, the debugger's in debugUsage).
extern const char runnerUsage[];
