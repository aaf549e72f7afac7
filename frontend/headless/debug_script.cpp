// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/headless/debug_script.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_loop.h"
#include "debugger/disassembler.h"
#include "debugger/register_text.h"
#include "debugger/symbols.h"
#include "frontend/debugging/symbol_file.h"
#include "frontend/headless/key_script.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/thread_host.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"

// Turns the debugging options and script lines into a DebugOptions and then carries it out on the
// running machine. parseDebugOption and parseDebugScriptLine only record text, so a script may use
// names before the symbol file is read. prepareDebugging copies the options into plan, loads the
// symbols and sets the breakpoints. startDebugging installs the trace hook and the loop,
// debugBeforeTick and debugAfterTick act at single ticks, and finishDebugging puts runCpu back.
// traceInstruction and debuggingLoop run on the emulation thread and share the file-level state
// below with these calls.
const char debugUsage[] = R"(
Debugging (the debugger's breakpoints and trace, without a window):
  --symbols FILE        names for addresses: pasmo's symbol table (its third file name) or lines
                        of "NAME = VALUE" / "NAME EQU VALUE"
  --trace FILE          one line per instruction: address (with its ROM page), bytes,
                        instruction, registers and flags
  --trace-from T        begin the trace at tick T (default 0)
  --trace-limit N       at most N lines
  --break-stops         a breakpoint or watch that is hit ends the run (exit code 7) instead of
                        going on
Script lines:
  break ADDR|NAME [page P] [count N]
                        stop at an address (0x4A2B, $4A2B, 4A2Bh, decimal, or a name); page P
                        for 4000-7FFF only; count N: from its Nth arrival on
  break interrupt       stop when an interrupt is accepted
  watch read|write ADDR[-ADDR]
                        stop after a data read or write of the address or range
  watch in|out PORT     stop after an IN from or an OUT to the port
  registers at T        print the registers and the instruction at PC after tick T (stdout)
  dump ADDR LENGTH FILE at T
                        write LENGTH bytes from ADDR (through the memory map) to FILE after
                        tick T
A hit prints what stopped, the registers and the instruction at PC on stderr.
)";

namespace {

std::string lower(std::string text) {
    // The cast matters for bytes above 7F, as in accented names: a negative char passed to tolower
    // is undefined.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits at runs of white space, so a blank line gives no words at all.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The copy made by prepareDebugging; the calls after it take no options and read this one.
DebugOptions plan;
// Null unless the trace file is open, which is also how debugBeforeTick knows there is a trace to
// begin.
std::FILE* traceFile = nullptr;
uint64_t traceLines = 0;
std::atomic<bool> tracing{false};
// Set by a failed open, write or close and not cleared again, so finishDebugging can report a
// failure from anywhere in the run.
bool traceFailed = false;
std::atomic<bool> breakEnded{false};
bool dumpFailed = false;

// The emulation thread's trace: one line before each instruction while tracing.
void traceInstruction() {
    // Relaxed order is enough, since the flag hands over no other data: startDebugging opens
    // traceFile before it installs this hook.
    if (!tracing.load(std::memory_order_relaxed) || traceFailed) return;
    // A limit of 0 is no limit. With a limit of 3, lines are written at counts 0, 1 and 2; from
    // then on the run continues untraced.
    if (plan.traceLimit && traceLines >= plan.traceLimit) return;
    syncProgramCounter();
    char line[200];
    formatTraceLine(line, sizeof line, &loadedSymbols);
    if (std::fprintf(traceFile, "%s\n", line) < 0) traceFailed = true;
    ++traceLines;
}

void reportStop(const DebugStop& stop) {
    char reason[128];
    describeStop(stop, reason, sizeof reason);
    const char* name = symbolAt(loadedSymbols, stop.pc);
    char report[512];
    formatRegisterReport(report, sizeof report, &loadedSymbols);
    // The symbol's name goes in parentheses after the reason; without one, all three pieces are
    // empty strings. No line end follows the report, so its text has to bring its own.
    std::fprintf(stderr, "abacore-headless: %s%s%s%s\n%s", reason, name ? " (" : "",
                 name ? name : "", name ? ")" : "", report);
}

// The emulation thread's loop while debugging: the debugger's, reporting each stop and going
// on, or ending the run with --break-stops.
int32_t debuggingLoop() {
    bool start = true;
    for (;;) {
        DebugStop stop = runDebug(Goal::Continue, 0, start);
        // True for the first call only; each later call goes on from a stop already reported.
        start = false;
        switch (stop.reason) {
        case StopReason::Paused: return ControlStop;
        case StopReason::IllegalOpcode: {
            // Shown at the opcode; then PC past the bytes the processor took, as runCpu leaves
            // it, so that the report line is the same with and without debugging.
            reportStop(stop);
            uint8_t bytes[4];
            readInstructionBytes(regs.pc, bytes);
            // Only the length is wanted, hence no text buffer. The cast wraps at the top of
            // memory: a two-byte instruction at FFFF leaves PC at 0001.
            regs.pc = uint16_t(regs.pc + disassemble(bytes, regs.pc, nullptr).length);
            return ControlIllegalOpcode;
        }
        default: reportStop(stop); break;
        }
        if (plan.breakStops) {
            // Set before the close is requested, so that whoever acts on the request already finds
            // breakEndedRun true.
            breakEnded.store(true);
            frontEndHost.requestClose();
            return ControlStop;
        }
    }
}

// Leaves page alone on failure, so a refused value such as 8 does not replace the -1 that stands
// for no page.
bool parsePage(const std::string& text, int& page) {
    uint32_t value = 0;
    if (!parseCount(text, value) || value > 7) return false;
    page = int(value);
    return true;
}

}  // namespace

// A malformed debugging line also returns true, with error set; false is for blank lines and
// unknown keywords. An entry is appended only once its whole line has been accepted.
bool parseDebugScriptLine(const std::string& line, DebugOptions& options, std::string& error) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) return false;
    const std::string keyword = lower(words[0]);
    const size_t n = words.size();
    error.clear();
    uint32_t tick = 0;
    if (keyword == "break") {
        BreakLine b;
        if (n == 2 && lower(words[1]) == "interrupt") {
            b.interrupt = true;
            options.breaks.push_back(b);
            return true;
        }
        // After the address the words come in pairs, so a good line has an even number: 2 alone, 4
        // with "page 3", 6 with "count 5" as well. An odd number means a word without its value.
        if (n < 2 || n % 2) {
            error = "expected \"break ADDR|NAME [page P] [count N]\"";
            return true;
        }
        b.address = words[1];
        // The pairs may come in either order. A pair that parses continues the loop; an unknown
        // word or a bad value falls through to the error. A count of 0 is refused because 0 in
        // BreakLine means that none was given.
        for (size_t k = 2; k + 1 < n; k += 2) {
            const std::string what = lower(words[k]);
            if (what == "page" && parsePage(words[k + 1], b.page)) continue;
            if (what == "count" && parseCount(words[k + 1], b.count) && b.count > 0) continue;
            error = "\"" + words[k] + " " + words[k + 1] +
                    "\": expected \"page P\" (0 to 7) or \"count N\" (1 or more)";
            return true;
        }
        options.breaks.push_back(b);
        return true;
    }
    if (keyword == "watch") {
        WatchLine w;
        // Kind stays empty unless there are exactly three words, so a range written with blanks
        // around its dash ends in the error below.
        const std::string kind = n == 3 ? lower(words[1]) : "";
        if (kind == "read" || kind == "write") {
            w.write = kind == "write";
            // The search starts at the second character, so first is never empty. "8000h-80FFh"
            // has its dash at 5 and splits into "8000h" and "80FFh"; without a dash, substr takes
            // the whole word.
            const size_t dash = words[2].find('-', 1);
            w.first = words[2].substr(0, dash);
            if (dash != std::string::npos) w.last = words[2].substr(dash + 1);
        } else if (kind == "in" || kind == "out") {
            w.port = true;
            w.write = kind == "out";
            w.first = words[2];
        } else {
            error = "expected \"watch read|write ADDR[-ADDR]\" or \"watch in|out PORT\"";
            return true;
        }
        options.watches.push_back(w);
        return true;
    }
    if (keyword == "registers") {
        if (n != 3 || lower(words[1]) != "at" || !parseCount(words[2], tick)) {
            error = "expected \"registers at T\"";
            return true;
        }
        options.inspections.push_back({tick, false, "", 0, ""});
        return true;
    }
    if (keyword == "dump") {
        // dump ADDR LENGTH FILE at T: FILE is what lies between LENGTH and " at T", blanks kept.
        uint32_t length = 0;
        // The last " at " is taken, so a file name may contain one itself: in "dump 8000h 16 look
        // at me.bin at 5" the file is "look at me.bin".
        const size_t atWord = line.rfind(" at ");
        // The word count is tested first because the tests after it index words[2] and words[n -
        // 2].
        if (n < 6 || lower(words[n - 2]) != "at" || !parseCount(words[n - 1], tick) ||
            !parseCount(words[2], length) || length == 0 || length > 0x10000 ||
            atWord == std::string::npos) {
            error = "expected \"dump ADDR LENGTH FILE at T\" (LENGTH 1 to 65536)";
            return true;
        }
        // The length is looked for behind the address, since both may read the same. In "dump 16
        // 16 a.bin at 5" the address is at 5 and the search from 7 finds the length at 8, not the
        // address again. The file is then the 6 characters from 10 up to " at " at 16, which are "
        // a.bin" before its leading blank goes.
        const size_t lengthAt = line.find(words[2], line.find(words[1]) + words[1].size());
        std::string file =
            line.substr(lengthAt + words[2].size(), atWord - lengthAt - words[2].size());
        while (!file.empty() && std::isspace(static_cast<unsigned char>(file.front())))
            file.erase(file.begin());
        options.inspections.push_back({tick, true, words[1], length, file});
        return true;
    }
    return false;
}

int parseDebugOption(int argc, char** argv, int at, DebugOptions& options, std::string& error) {
    const std::string arg = argv[at];
    error.clear();
    if (arg == "--break-stops") {
        options.breakStops = true;
        return 1;
    }
    if (arg != "--symbols" && arg != "--trace" && arg != "--trace-from" && arg != "--trace-limit")
        return 0;
    // Checked before argv[at + 1] is read; only the option itself counts as taken.
    if (at + 1 >= argc) {
        error = arg + " needs a value";
        return 1;
    }
    const std::string value = argv[at + 1];
    if (arg == "--symbols") options.symbolsFile = value;
    else if (arg == "--trace") options.traceFile = value;
    else if (arg == "--trace-from") {
        if (!parseCount(value, options.traceFrom)) error = "--trace-from needs a tick number";
    } else {
        uint32_t limit = 0;
        // 0 is refused because traceLimit uses it for no limit.
        if (!parseCount(value, limit) || limit == 0)
            error = "--trace-limit needs a number of lines, 1 or more";
        options.traceLimit = limit;
    }
    // An empty name in DebugOptions means that the option was not given, so an empty value would
    // otherwise be ignored silently.
    if ((arg == "--symbols" || arg == "--trace") && value.empty())
        error = arg + " needs a file name";
    return 2;
}

namespace {

bool resolve(const std::string& text, uint16_t& value, std::string& error) {
    return parseAddress(loadedSymbols, text, value, error);
}

}  // namespace

// The symbols have to be loaded before the first resolve, which looks names up in loadedSymbols.
// Earlier symbols and breakpoints are dropped first, so nothing from a previous call remains.
bool prepareDebugging(const DebugOptions& options, std::string& error) {
    plan = options;
    loadedSymbols = {};
    clearBreakpoints();
    if (!options.symbolsFile.empty() && !loadSymbolFile(options.symbolsFile, error)) return false;
    // Puts the script line's text before the message and removes the breakpoints set so far, so a
    // failure halfway leaves none behind.
    auto fail = [&](const std::string& where) {
        error = where + ": " + error;
        clearBreakpoints();
        return false;
    };
    for (const BreakLine& b : options.breaks) {
        if (b.interrupt) {
            breakpoints.onInterrupt = true;
            continue;
        }
        uint16_t address = 0;
        if (!resolve(b.address, address, error) ||
            !addExecutionBreakpoint(address, b.page, b.count, error))
            return fail("break " + b.address);
    }
    for (const WatchLine& w : options.watches) {
        uint16_t first = 0, last = 0;
        const std::string where = "watch " + w.first + (w.last.empty() ? "" : "-" + w.last);
        if (!resolve(w.first, first, error)) return fail(where);
        if (w.port) {
            // An address may have 16 bits but a port has 8; without this test the cast below would
            // turn 0x100 into port 0.
            if (first > 0xFF) {
                error = "a port is 0 to 255";
                return fail(where);
            }
            addPortWatch(uint8_t(first), w.write ? WatchKind::Write : WatchKind::Read);
            continue;
        }
        // A single address is watched as a range whose two ends are equal.
        last = first;
        if (!w.last.empty() && !resolve(w.last, last, error)) return fail(where);
        if (!addMemoryWatch(first, last, w.write ? WatchKind::Write : WatchKind::Read, error))
            return fail(where);
    }
    // Dump addresses are resolved here only to report mistakes before the run; debugAfterTick
    // resolves them again when it reads.
    for (const InspectEvent& e : options.inspections) {
        if (!e.dump) continue;
        uint16_t address = 0;
        if (!resolve(e.address, address, error)) return fail("dump " + e.address);
        // Added in 32 bits so that the sum cannot wrap: 16 bytes from FFF0 give 10000 and pass, 17
        // give 10001 and are refused.
        if (uint32_t(address) + e.length > 0x10000) {
            char text[96];
            std::snprintf(text, sizeof text, "%u bytes from %04X wrap past FFFF", e.length,
                          address);
            error = text;
            return fail("dump " + e.address);
        }
    }
    return true;
}

void startDebugging() {
    if (!plan.traceFile.empty()) {
        traceFile = std::fopen(plan.traceFile.c_str(), "w");
        if (!traceFile) {
            std::fprintf(stderr, "abacore-headless: cannot write the trace \"%s\"\n",
                         plan.traceFile.c_str());
            // The run goes on without a trace, but finishDebugging will return false.
            traceFailed = true;
        } else {
            traceHook = traceInstruction;
            // The hook is in place from the start; with a later first tick it returns at once
            // until debugBeforeTick sets the flag.
            tracing.store(plan.traceFrom == 0);
        }
    }
    // A trace needs the debugging loop even without breakpoints. With neither, emulationRunLoop is
    // left as it was.
    if (anyBreakpoint() || traceHook) emulationRunLoop = debuggingLoop;
}

void debugBeforeTick(uint32_t tick) {
    // Compared for equality, so the trace begins only if this is called with exactly that tick.
    if (traceFile && tick == plan.traceFrom) tracing.store(true);
}

bool debugAfterTick(uint32_t tick) {
    // The whole list is searched at each tick, so this does not depend on its order; several
    // events at one tick run in list order.
    for (const InspectEvent& e : plan.inspections) {
        if (e.tick != tick) continue;
        // The machine is read only while the processor sleeps on its halt or has ended; one
        // that runs on past the busy limit is not looked at under its feet.
        if (!waitUntilQuiet(0)) {
            std::fprintf(stderr,
                         "abacore-headless: %s at tick %u: the processor did not halt, so it "
                         "cannot be looked at\n",
                         e.dump ? "dump" : "registers", tick);
            // Only a refused dump counts as a failure; refused registers just leave the message.
            if (e.dump) dumpFailed = true;
            continue;
        }
        if (!e.dump) {
            char report[512];
            formatRegisterReport(report, sizeof report, &loadedSymbols);
            std::printf("registers at tick %u:\n%s", tick, report);
            std::fflush(stdout);
            continue;
        }
        uint16_t address = 0;
        std::string unused;
        // The error is ignored because prepareDebugging has already resolved the same text with
        // the same symbols.
        resolve(e.address, address, unused);
        std::vector<uint8_t> bytes(e.length);
        for (uint32_t k = 0; k < e.length; ++k) bytes[k] = readByte(uint16_t(address + k));
        if (writeWholeFile(e.file.c_str(), bytes.data(), bytes.size()) != 1) {
            const char* reason = saveFailureReason();
            std::fprintf(stderr, "abacore-headless: cannot write the dump \"%s\"%s%s\n",
                         e.file.c_str(), *reason ? ": " : "", reason);
            dumpFailed = true;
        }
    }
    // dumpFailed is not reset, so after one failed dump every later tick returns false too.
    return !dumpFailed;
}

// The emulation thread must have stopped by now: the file is closed before the hook is removed,
// and traceInstruction would still write to it.
bool finishDebugging() {
    if (traceFile) {
        // Buffered lines may reach the disk only here, so a full disk can show up first as a
        // failed close.
        if (std::fclose(traceFile) != 0) traceFailed = true;
        traceFile = nullptr;
    }
    traceHook = nullptr;
    emulationRunLoop = runCpu;
    if (traceFailed && !plan.traceFile.empty())
        std::fprintf(stderr, "abacore-headless: the trace \"%s\" is not complete\n",
                     plan.traceFile.c_str());
    return !traceFailed && !dumpFailed;
}

bool breakEndedRun() { return breakEnded.load(); }
