// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// abacore-bench: runs the fixed Z80 workload (bench/workload.asm) on the core through its real
// run loop, and on libz80ex with the same memory map, and prints the rate of each in million Z80
// instructions per second and their ratio.
//
//   abacore-bench [--core abacore|z80ex|both] [--loop run|count|timed]
//                 [--passes N | --instructions N] [--runs N] [--debugger]
//
// --loop picks the core's run loop: runCpu (run, the default), the counting runCpuFor (count)
// or runTimedCpuFor (timed, the hardware mode's processor, with no interrupt raised); the two
// counting loops also print the T-states of a run.
//
// --debugger times the debugger's run loop (debugger/debug_loop.h) too, beside the core's: with
// one execution breakpoint, and with one memory write watch, neither of which the workload
// reaches; it prints each one's share of the core's speed.
//
// Instructions are counted as on the chip: each pass of a repeating block instruction counts as
// one. The count is exact: it is taken by stepping the core over one and two passes (every pass
// executes the same instructions), and z80ex's own count of its run is checked against it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/workload_image.h"
#include "bench/z80ex_machine.h"
#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_loop.h"

namespace {

constexpr uint8_t benchRomPage = 1;
constexpr uint64_t defaultInstructions = 20'000'000;

uint8_t initialRam[ramSize];
uint64_t runTStates = 0;  // of the last run through a counting loop
Z80exMachine reference;   // its RAM is left as its last run leaves it

enum class Loop { Run, Count, Timed };

struct Options {
    Loop loop = Loop::Run;
    bool runCore = true;
    bool runReference = true;
    uint64_t passes = 0;        // 0: from instructions
    uint64_t instructions = 0;  // 0: the default amount
    int runs = 5;
    bool debugger = false;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "abacore-bench: %s\n"
                 "usage: abacore-bench [--core abacore|z80ex|both] [--loop run|count|timed] "
                 "[--passes N | --instructions N] [--runs N]\n",
                 problem);
    std::exit(2);
}

uint64_t numberArgument(int argc, char** argv, int& k) {
    if (k + 1 >= argc) usage("a number must follow the option");
    char* end = nullptr;
    unsigned long long value = std::strtoull(argv[++k], &end, 10);
    if (*end != '\0' || value == 0) usage("expected a positive whole number");
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        std::string option = argv[k];
        if (option == "--core") {
            if (k + 1 >= argc) usage("--core needs abacore, z80ex or both");
            std::string which = argv[++k];
            if (which == "abacore") options.runReference = false;
            else if (which == "z80ex") options.runCore = false;
            else if (which != "both") usage("--core needs abacore, z80ex or both");
        } else if (option == "--loop") {
            if (k + 1 >= argc) usage("--loop needs run, count or timed");
            std::string which = argv[++k];
            if (which == "run") options.loop = Loop::Run;
            else if (which == "count") options.loop = Loop::Count;
            else if (which == "timed") options.loop = Loop::Timed;
            else usage("--loop needs run, count or timed");
        } else if (option == "--passes") {
            options.passes = numberArgument(argc, argv, k);
        } else if (option == "--instructions") {
            options.instructions = numberArgument(argc, argv, k);
        } else if (option == "--debugger") {
            options.debugger = true;
        } else if (option == "--runs") {
            options.runs = int(std::min<uint64_t>(numberArgument(argc, argv, k), 100));
        } else {
            usage(("unknown option " + option).c_str());
        }
    }
    if (options.passes && options.instructions) usage("give --passes or --instructions, not both");
    return options;
}

// A fixed ROM: the workload reads it for its CRC and its first block move.
void fillRom() {
    uint32_t x = 0x12345678;
    for (uint8_t& b : romImage) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 24);
    }
}

void prepareRam(uint64_t passes) {
    std::memset(initialRam, 0, sizeof initialRam);
    std::memcpy(initialRam + (workloadOrigin & 0x7FFF), workloadImage, workloadImageSize);
    initialRam[workloadPasses & 0x7FFF] = uint8_t(passes);
    initialRam[(workloadPasses + 1) & 0x7FFF] = uint8_t(passes >> 8);
}

// The core as at program start (resetCore), then the workload's ROM, RAM and start; z80ex
// reads the same ROM image.
void prepareCore() {
    resetCore();
    fillRom();
    std::memcpy(ram, initialRam, sizeof initialRam);
    regs.pc = workloadOrigin;
    romPage = benchRomPage;
}

// Steps the core over the whole run and counts its instructions as the chip would.
uint64_t countInstructions(uint64_t passes) {
    prepareRam(passes);
    prepareCore();
    jumpTo(regs.pc);
    uint64_t count = 0;
    for (;;) {
        uint8_t second = fetchPointer[1];
        bool repeating = fetchPointer[0] == 0xED && (second & 0xF4) == 0xB0;
        uint16_t before = bc();
        stepCpu();
        if (controlWord.load() == ControlIllegalOpcode) return count;
        if (!repeating) {
            ++count;
        } else if (second & 0x02) {  // INIR, INDR, OTIR, OTDR count down B
            auto done = uint8_t((before >> 8) - regs.b);
            count += done ? done : 0x100;
        } else {  // LDIR, LDDR, CPIR, CPDR count down BC
            auto done = uint16_t(before - bc());
            count += done ? done : 0x10000;
        }
    }
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One timed run of the core through the chosen run loop.
double timeCore(Loop loop) {
    prepareCore();
    constexpr uint64_t unbounded = UINT64_MAX / 2;
    uint64_t before = tStates;
    auto start = std::chrono::steady_clock::now();
    int32_t result = loop == Loop::Run     ? runCpu()
                     : loop == Loop::Count ? runCpuFor(unbounded)
                                           : runTimedCpuFor(unbounded);
    auto stop = std::chrono::steady_clock::now();
    runTStates = tStates - before;
    if (result != ControlIllegalOpcode) {
        std::fprintf(stderr, "abacore-bench: the core's run ended with %d, not at the end\n",
                     int(result));
        std::exit(1);
    }
    return seconds(stop - start);
}

// One timed run of the core through the debugger's run loop with one execution breakpoint (at
// 0x0000) or one write watch (on 0x0000, in ROM), neither of which the workload reaches.
double timeDebugLoop(bool watch) {
    prepareCore();
    std::string error;
    clearBreakpoints();
    if (watch) addMemoryWatch(0x0000, 0x0000, WatchKind::Write, error);
    else addExecutionBreakpoint(0x0000, -1, 0, error);
    auto start = std::chrono::steady_clock::now();
    DebugStop stop = runDebug(Goal::Continue);
    auto end = std::chrono::steady_clock::now();
    clearBreakpoints();
    if (stop.reason != StopReason::IllegalOpcode) {
        std::fprintf(stderr,
                     "abacore-bench: the debugging loop stopped for reason %d, not at the end\n",
                     int(stop.reason));
        std::exit(1);
    }
    return seconds(end - start);
}

// z80ex reads 0xFF from every port; an OUT to workloadDonePort ends its run.
void markDone(void* done, uint8_t port, uint8_t) {
    if (port == workloadDonePort) *static_cast<bool*>(done) = true;
}

// Runs z80ex from the workload's start until the final OUT, and returns the number of whole
// instructions executed (each pass of a repeating block instruction counts as one, as on the
// chip).
uint64_t runZ80ex() {
    reference.romPage = benchRomPage;
    bool done = false;
    reference.portOut = markDone;
    reference.portUser = &done;
    if (!createZ80exMachine(reference)) return 0;
    z80ex_set_reg(reference.cpu, regPC, workloadOrigin);
    uint64_t instructions = 0;
    for (; !done; ++instructions) stepZ80exInstruction(reference);
    destroyZ80exMachine(reference);
    return instructions;
}

// One timed run of z80ex, which must execute exactly the expected instructions.
double timeReference(uint64_t expected) {
    std::memcpy(reference.ram, initialRam, sizeof initialRam);
    auto start = std::chrono::steady_clock::now();
    uint64_t executed = runZ80ex();
    auto stop = std::chrono::steady_clock::now();
    if (executed != expected) {
        std::fprintf(stderr, "abacore-bench: z80ex executed %llu instructions, the core %llu\n",
                     static_cast<unsigned long long>(executed),
                     static_cast<unsigned long long>(expected));
        std::exit(1);
    }
    return seconds(stop - start);
}

uint16_t wordAt(const uint8_t* image, uint16_t address) {
    return uint16_t(image[address & 0x7FFF] | image[(address + 1) & 0x7FFF] << 8);
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);

    // Every pass runs the same instructions: count(passes) = setup + passes * perPass.
    uint64_t one = countInstructions(1), two = countInstructions(2);
    uint64_t perPass = two - one, setup = one - perPass;
    uint64_t passes = options.passes;
    if (!passes) {
        uint64_t wanted = options.instructions ? options.instructions : defaultInstructions;
        passes = std::max<uint64_t>(1, (wanted - std::min(wanted, setup) + perPass - 1) / perPass);
    }
    if (passes > 0xFFFF) usage("at most 65535 passes");
    uint64_t instructions = setup + passes * perPass;
    prepareRam(passes);

    std::printf("workload: %llu passes of %llu instructions, %llu Z80 instructions per run\n",
                static_cast<unsigned long long>(passes), static_cast<unsigned long long>(perPass),
                static_cast<unsigned long long>(instructions));
    // The runs of the two processors alternate, so that a change in the machine's load or
    // clock during the measurement reaches both alike; the best run of each counts.
    double coreSeconds = 1e30, referenceSeconds = 1e30, debugSeconds = 1e30, watchSeconds = 1e30;
    for (int run = 0; run < options.runs; ++run) {
        if (options.runCore) coreSeconds = std::min(coreSeconds, timeCore(options.loop));
        if (options.debugger) debugSeconds = std::min(debugSeconds, timeDebugLoop(false));
        if (options.debugger) watchSeconds = std::min(watchSeconds, timeDebugLoop(true));
        if (options.runReference)
            referenceSeconds = std::min(referenceSeconds, timeReference(instructions));
    }
    if (options.runCore)
        std::printf("abacore: best of %d %9.4f s %9.1f million instructions/s\n", options.runs,
                    coreSeconds, double(instructions) / coreSeconds / 1e6);
    if (options.debugger)
        std::printf(
            "debugging loop, one breakpoint: best of %d %9.4f s %9.1f million "
            "instructions/s\n",
            options.runs, debugSeconds, double(instructions) / debugSeconds / 1e6);
    if (options.debugger)
        std::printf(
            "debugging loop, one write watch: best of %d %9.4f s %9.1f million "
            "instructions/s\n",
            options.runs, watchSeconds, double(instructions) / watchSeconds / 1e6);
    if (options.debugger && options.runCore)
        std::printf(
            "debugging loop: %.0f %% of runCpu's speed with one breakpoint, %.0f %% "
            "with one write watch\n",
            100.0 * coreSeconds / debugSeconds, 100.0 * coreSeconds / watchSeconds);
    if (options.runReference)
        std::printf("z80ex:   best of %d %9.4f s %9.1f million instructions/s\n", options.runs,
                    referenceSeconds, double(instructions) / referenceSeconds / 1e6);
    if (options.runCore && options.loop != Loop::Run)
        std::printf("T-states: %llu per run, %.1f times a 6 MHz calculator\n",
                    static_cast<unsigned long long>(runTStates),
                    double(runTStates) / coreSeconds / 6e6);
    const uint8_t* results = options.runCore ? ram : reference.ram;
    std::printf("results: %u primes below 1024, CRC %04X, sum of squares %u (mod 65536)\n",
                wordAt(results, workloadPrimes), wordAt(results, workloadCrc),
                wordAt(results, workloadSumOfSquares));
    if (options.runCore && options.runReference) {
        std::printf("ratio:   abacore runs %.2f times as fast as z80ex\n",
                    referenceSeconds / coreSeconds);
        if (std::memcmp(ram, reference.ram, sizeof reference.ram) != 0) {
            std::printf("RAM after the run differs between the two processors\n");
            return 1;
        }
        std::printf("RAM after the run is identical on both processors\n");
    }
    return 0;
}
