// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headless runner's debugging: --symbols, --trace (bounded by --trace-from and
// --trace-limit), --break-stops, and the script lines
//   break ADDR|NAME [page P] [count N]   stop at an address (ADDR as 0x1234, $1234, 1234h or
//                                        decimal; NAME from the symbol file)
//   watch read|write ADDR[-ADDR]         stop on data reads or writes of an address or range
//   watch in|out PORT                    stop on IN or OUT of a port
//   break interrupt                      stop when an interrupt is accepted
//   registers at T                       print the registers and the instruction at PC on
//                                        stdout after tick T
//   dump ADDR LENGTH FILE at T           write LENGTH bytes from ADDR (through the memory map)
//                                        to FILE after tick T
// Registers and dumps are taken while the processor sleeps on its halt (deterministic mode);
// at a tick where it did not halt, they are refused with a message (a dump as not written).
// A breakpoint hit prints what stopped, the registers and the instruction at PC on stderr;
// the run then goes on, or with --break-stops ends (exit code 7). With any of breakpoints,
// watches or a trace the emulation thread runs the debugging loop; without, runCpu.

#include <cstdint>
#include <string>
#include <vector>

struct BreakLine {
    std::string address;  // as written, resolved once the symbols are read
    int page = -1;
    uint32_t count = 0;
    bool interrupt = false;
};

struct WatchLine {
    std::string first, last;  // last empty: one address; ports: first only
    bool port = false;
    bool write = false;
};

struct InspectEvent {
    uint32_t tick;
    bool dump = false;  // registers otherwise
    std::string address;
    uint32_t length = 0;
    std::string file;
};

struct DebugOptions {
    std::string symbolsFile;
    std::string traceFile;
    uint32_t traceFrom = 0;
    uint64_t traceLimit = 0;  // 0: no limit
    bool breakStops = false;
    std::vector<BreakLine> breaks;
    std::vector<WatchLine> watches;
    std::vector<InspectEvent> inspections;  // in tick order once sorted
};

// A script line: false when it is no debugging line. When it is, `error` is empty or says
// what is wrong with it.
bool parseDebugScriptLine(const std::string& line, DebugOptions& options, std::string& error);

// An option: the number of arguments it took (0 when it is no debugging option); `error` says
// what is wrong with its value.
int parseDebugOption(int argc, char** argv, int at, DebugOptions& options, std::string& error);

// Once every argument is read: the symbol file loaded, the addresses and names resolved, the
// breakpoints and watches set. False with a message for a symbol file that cannot be read or
// has broken lines (each named with its line number), an unknown name, a bad address or a
// range that wraps; nothing is set then.
bool prepareDebugging(const DebugOptions& options, std::string& error);

// The options' text for --help.
extern const char debugUsage[];

// The runner's calls: before the thread starts (the loop and the trace installed), before
// each tick's timer (the trace may begin), after each tick (registers and dumps, while the
// processor sleeps on its halt), and at the end. finishDebugging is false when the trace or a
// dump could not be written.
void startDebugging();
void debugBeforeTick(uint32_t tick);
bool debugAfterTick(uint32_t tick);
bool finishDebugging();
// True when --break-stops ended the run at a breakpoint or watch.
bool breakEndedRun();
