// abacore-headless: the emulated calculator without a window. It drives the same portable front
// end as the window program (machine start, timer ticks, key tracker, stop, files) over the
// std::thread host, plays a key script against the timer ticks and writes LCD pictures and the
// state file.
//
// Deterministic mode (the default) lets the ticks follow the processor instead of the clock: a
// tick fires only once the emulation thread sleeps on a halt (or has ended), and the ON key's
// 15 ms waits likewise wait for that sleep. The same inputs then give the same pictures and
// state files on every run. A processor that does not halt within the busy limit gets its ticks
// on the clock from then on (50 ms each), with a note on stderr, so that every run ends.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/registers.h"
#include "frontend/close_decision.h"
#include "frontend/command_line.h"
#include "frontend/emulation_control.h"
#include "frontend/headless/key_script.h"
#include "frontend/headless/link_script.h"
#include "frontend/headless/picture_files.h"
#include "frontend/thread_host.h"
#include "frontend/illegal_opcode_report.h"
#include "frontend/key_table.h"
#include "frontend/key_tracker.h"
#include "frontend/posix/posix_files.h"
#include "hardware/file_host.h"
#include "hardware/lcd.h"
#include "hardware/machine_files.h"

namespace {

enum ExitCode {
    ExitRan = 0,
    ExitIllegalOpcode = 1,
    ExitRomUnusable = 2,
    ExitNotSaved = 3,
    ExitPictureNotWritten = 4,
    ExitNoThread = 5,
    ExitLinkFailed = 6,
    ExitUsage = 64,
};

constexpr char usage[] = R"(Usage: abacore-headless [/rom:FILE] [/ram:FILE] [options]
Runs the emulated TI-85 without a window, through the same timer, key tracker and files as the
window program, and prints one line when the run ends.

  /rom:FILE /ram:FILE   the ROM image and the state file, read as the window program reads its
                        command line (defaults "Ti85rom.bin" and "Ti85stat.bin"; option names
                        in any case; FILE of 1 to 259 characters, without "/" or blanks)
  --rom FILE --ram FILE the same, for names that hold "/" or blanks (a path on Linux); these
                        win over /rom: and /ram:
  --ticks N             run N timer ticks of 50 ms (default 100, at most 1000000000)
  --realtime            a real 50 ms timer (default: deterministic, the ticks follow the
                        processor: a tick fires when it sleeps on a halt)
  --busy-limit MS       deterministic mode: how long to wait for a halt before the ticks follow
                        the clock instead (default 1000)
  --script FILE         key script, one event a line (see below); may be repeated
  --event "TEXT"        one event in the script syntax; may be repeated
  --screenshot FILE     write the LCD picture at the end: FILE.png or FILE.pbm
  --scale N             each LCD pixel becomes N x N picture pixels (1 to 8, default 1)
  --save                save the state file at the end (to the /ram: name)
  --help                this text

Script lines (blank lines and lines starting with # are ignored; keywords in any case):
  press KEY at T        press the key on the middle of its rectangle before tick T; KEY is its
                        name or label in the key table (ENTER, F1, up, down, left, right, 2nd,
                        ALPHA, EXIT, MORE, x-VAR, DEL, CLEAR, ON, 0-9, +, -, *, /, ., (-), STO>,
                        x^2, ...) or code:N
  release at T          release the mouse button before tick T
  screenshot FILE at T  write the LCD picture after tick T (FILE as written, blanks kept)
  stop at T             stop the emulation before tick T, as closing the window does
Numbers (N, MS, T) are plain decimal digits. Tick 0 is the start (after the processor first
settles), ticks 1 to N follow. Events of one tick happen in the order given. In pictures a lit
LCD pixel is white and a dark one black, as in the window.

Report (stdout): "running" (still running after the last tick), "stopped" (by a stop event),
"Illegal Z80 opcode at PC 0x<hex>", "Loading romfile failed." or
"Wrong ROM version. Version 10.0 needed.".
Exit codes: 0 ran to the end (running or stopped), 1 illegal opcode (nothing saved), 2 ROM
could not be used, 3 the state file could not be saved, 4 a picture could not be written,
5 the emulation thread could not be started, 64 bad usage (message on stderr).
)";

// Ten thousand times the default run, about 19 months of real time; the tick counter cannot
// wrap below it.
constexpr uint32_t maxTicks = 1000000000;
static_assert(maxTicks < UINT32_MAX);

struct Options {
    uint32_t ticks = 100;
    bool realtime = false;
    uint32_t busyLimit = 1000;
    std::string screenshot;
    unsigned scale = 1;
    bool save = false;
    std::string windowCommandLine;   // the "/" arguments, for parseCommandLine
    std::string romName, stateName;  // --rom, --ram
    std::vector<ScriptEvent> events;
    LinkOptions link;
};

struct UsageError {
    std::string message;
};

void addScriptLine(Options& options, const std::string& line, const std::string& where) {
    std::string error;
    if (parseLinkScriptLine(line, options.link, error)) {
        if (!error.empty()) throw UsageError{where + ": " + error};
        return;
    }
    if (!parseScriptLine(line, options.events, error)) throw UsageError{where + ": " + error};
}

// A folder opens as a stream that reads nothing: it is refused, not taken as an empty script.
// A pipe is read as a file is.
void readScript(Options& options, const std::string& fileName) {
    PathFacts facts;
    if (fileHost.inspect(fileName.c_str(), facts) == FileError::None &&
        facts.kind == PathKind::Directory)
        throw UsageError{"the script \"" + fileName + "\" is a folder, not a file"};
    std::ifstream file(fileName);
    if (!file) throw UsageError{"cannot read the script \"" + fileName + "\""};
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        addScriptLine(options, line, fileName + ":" + std::to_string(number));
    }
    if (file.bad()) throw UsageError{"cannot read the script \"" + fileName + "\""};
}

bool startsWithOption(const std::string& text, size_t at, const char* option) {
    for (size_t i = 0; option[i]; ++i)
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != option[i])
            return false;
    return true;
}

// A "/" argument is passed on to parseCommandLine, which reads "/rom:" and "/ram:" (in any
// case), each value up to the next "/" or blank, and ignores anything else: so every "/" of
// the argument must begin one of the two, and no blank may cut a value short.
void checkWindowOptions(const std::string& arg) {
    for (size_t at = 0; at < arg.size();) {
        size_t end = arg.find_first_of("/ \t\n\r", at + 1);
        if (!startsWithOption(arg, at + 1, "rom:") && !startsWithOption(arg, at + 1, "ram:")) {
            std::string option = arg.substr(at, end - at);
            throw UsageError{"unknown option \"" + option + "\"" +
                             (at > 0 ? " in \"" + arg + "\" (a /rom: or /ram: value ends at " +
                                           "\"/\"; --rom and --ram take any name)"
                                     : "")};
        }
        if (end != std::string::npos && arg[end] != '/')
            throw UsageError{"\"" + arg + "\": a /rom: or /ram: value ends at a blank; " +
                             "--rom and --ram take any name"};
        at = end == std::string::npos ? arg.size() : end;
    }
}

// Returns false for --help.
bool parseArguments(int argc, char** argv, Options& options) {
    auto value = [&](int& i) -> const char* {
        if (i + 1 >= argc) throw UsageError{std::string(argv[i]) + " needs a value"};
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return false;
        std::string linkError;
        if (int taken = parseLinkOption(argc, argv, i, options.link, linkError)) {
            if (!linkError.empty()) throw UsageError{linkError};
            i += taken - 1;
            continue;
        }
        if (arg[0] == '/') {
            checkWindowOptions(arg);
            options.windowCommandLine += arg + " ";
        } else if (arg == "--rom" || arg == "--ram") {
            std::string name = value(i);
            if (name.empty() || name.size() >= fileNameCapacity)
                throw UsageError{arg + " needs a file name of 1 to " +
                                 std::to_string(fileNameCapacity - 1) + " characters"};
            (arg == "--rom" ? options.romName : options.stateName) = name;
        } else if (arg == "--ticks") {
            if (!parseCount(value(i), options.ticks) || options.ticks > maxTicks)
                throw UsageError{"--ticks needs a whole number from 0 to " +
                                 std::to_string(maxTicks)};
        } else if (arg == "--busy-limit") {
            if (!parseCount(value(i), options.busyLimit))
                throw UsageError{"--busy-limit needs a whole number of milliseconds (digits only)"};
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--script") {
            readScript(options, value(i));
        } else if (arg == "--event") {
            addScriptLine(options, value(i), "--event");
        } else if (arg == "--screenshot") {
            options.screenshot = value(i);
            if (pictureFormatOf(options.screenshot.c_str()) == PictureFormat::None)
                throw UsageError{"--screenshot needs a file name ending in .png or .pbm"};
        } else if (arg == "--scale") {
            uint32_t scale = 0;
            if (!parseCount(value(i), scale) || scale < 1 || scale > maxPictureScale)
                throw UsageError{"--scale needs a number from 1 to 8"};
            options.scale = scale;
        } else if (arg == "--save") {
            options.save = true;
        } else {
            throw UsageError{"unknown option \"" + arg + "\""};
        }
    }
    for (const ScriptEvent& event : options.events)
        if (event.tick > options.ticks)
            throw UsageError{"an event at tick " + std::to_string(event.tick) +
                             " lies after the last tick (" + std::to_string(options.ticks) + ")"};
    for (const SendEvent& send : options.link.sends)
        if (send.tick > options.ticks)
            throw UsageError{"a send at tick " + std::to_string(send.tick) +
                             " lies after the last tick (" + std::to_string(options.ticks) + ")"};
    std::stable_sort(options.events.begin(), options.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
    return true;
}

Options options;
bool busy = false;        // deterministic mode gave up waiting for halts
bool stopped = false;     // a stop event ended the emulation
bool stopFailed = false;  // ... but the thread did not end by itself
bool pictureFailed = false;

// Deterministic mode: until the processor sleeps on a halt or has ended.
void settle(uint32_t tick) {
    if (waitUntilQuiet(busy ? timerPeriodMilliseconds : options.busyLimit) || busy) return;
    busy = true;
    std::fprintf(stderr,
                 "abacore-headless: the processor did not halt within %u ms at tick %u; "
                 "from now on the ticks follow the clock\n",
                 options.busyLimit, tick);
}

void writePicture(const std::string& fileName) {
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    if (writeLcdPicture(fileName.c_str(), picture, options.scale)) return;
    std::fprintf(stderr, "abacore-headless: cannot write the picture \"%s\"\n", fileName.c_str());
    pictureFailed = true;
}

bool illegalOpcodeSeen() { return closeRequests() > 0; }

// The events of one tick: key events and stops before it fires, screenshots after it.
void applyEvents(uint32_t tick, bool screenshots) {
    for (const ScriptEvent& event : options.events) {
        if (event.tick != tick || (event.kind == EventKind::Screenshot) != screenshots) continue;
        switch (event.kind) {
            case EventKind::Press: {
                const KeyBounds& b = keyRects[event.keyIndex].bounds;
                keyTracker.press((b.left + b.right) / 2, (b.top + b.bottom) / 2);
                break;
            }
            case EventKind::Release:
                keyTracker.release();
                break;
            case EventKind::Stop:
                if (emulationThread && !illegalOpcodeSeen()) {
                    stopFailed = !stopEmulation();
                    if (stopFailed)
                        std::fprintf(
                            stderr,
                            "abacore-headless: the emulation thread did not stop within %u ms\n",
                            stopWaitMilliseconds);
                    stopped = true;
                }
                break;
            case EventKind::Screenshot:
                writePicture(event.file);
                break;
        }
    }
}

void run() {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    if (!options.realtime) settle(0);
    applyEvents(0, false);
    linkBeforeTick(0);
    applyEvents(0, true);
    for (uint32_t tick = 1; tick <= options.ticks && !illegalOpcodeSeen(); ++tick) {
        if (options.realtime) {
            next += std::chrono::milliseconds(timerPeriodMilliseconds);
            std::this_thread::sleep_until(next);
        }
        applyEvents(tick, false);
        linkBeforeTick(tick);
        // The ON key's last interrupt is handled before the tick, as 50 ms would allow.
        if (!options.realtime) settle(tick);
        onTimer();
        if (!options.realtime) settle(tick);
        linkAfterTick(tick);
        applyEvents(tick, true);
    }
}

// The file names: /rom: and /ram: as the window program reads them, then --rom and --ram. A
// value the window program would skip as too long, or an empty one, is a usage error here.
void setFileNames() {
    CommandLineResult names = parseCommandLine(options.windowCommandLine.c_str());
    if (!options.romName.empty()) std::strcpy(romFileName(), options.romName.c_str());
    if (!options.stateName.empty()) std::strcpy(stateFileName(), options.stateName.c_str());
    auto check = [](bool tooLong, const char* name, const char* option) {
        if (tooLong || !*name)
            throw UsageError{std::string(option) + " needs a file name of 1 to " +
                             std::to_string(fileNameCapacity - 1) + " characters"};
    };
    check(names.romNameTooLong, romFileName(), "/rom:");
    check(names.stateNameTooLong, stateFileName(), "/ram:");
}

}  // namespace

int main(int argc, char** argv) {
    installFileHost(posixFileHost());
    try {
        if (!parseArguments(argc, argv, options)) {
            std::fputs(usage, stdout);
            std::fputs(linkUsage, stdout);
            return ExitRan;
        }
        setFileNames();
    } catch (const UsageError& error) {
        std::fprintf(stderr, "abacore-headless: %s\nTry abacore-headless --help.\n",
                     error.message.c_str());
        return ExitUsage;
    }

    FrontEndHost host = threadHost();
    if (!options.realtime)
        host.sleepMilliseconds = [](uint32_t ms) { waitUntilQuiet(busy ? ms : options.busyLimit); };
    installFrontEndHost(host);

    const char* message = nullptr;
    if (!startMachine(message)) {
        std::fputs("abacore-headless: the emulation thread could not be started\n", stderr);
        return ExitNoThread;
    }
    if (romFailed) {
        if (message) std::puts(message);
        return ExitRomUnusable;
    }

    startLink(options.link, !options.realtime);
    run();
    finishLink();
    if (!options.screenshot.empty()) {
        if (!options.realtime && !illegalOpcodeSeen()) settle(options.ticks);
        writePicture(options.screenshot);
    }

    if (illegalOpcodeSeen()) {
        waitUntilQuiet(stopWaitMilliseconds);  // the thread ends right after its close request
        forgetEndedThread();
        char report[illegalOpcodeReportCapacity];
        formatIllegalOpcodeReport(regs.pc, report);
        std::puts(report);
        return ExitIllegalOpcode;
    }

    bool stoppedCleanly = stopped ? !stopFailed : stopEmulation();
    if (!stopped && !stoppedCleanly)
        std::fprintf(stderr, "abacore-headless: the emulation thread did not stop within %u ms\n",
                     stopWaitMilliseconds);
    std::puts(stopped ? "stopped" : "running");
    std::fflush(stdout);

    int exitCode = pictureFailed ? ExitPictureNotWritten : ExitRan;
    if (exitCode == ExitRan && options.link.strict && linkFailed()) exitCode = ExitLinkFailed;
    if (options.save && !stoppedCleanly) {
        std::fputs(
            "abacore-headless: the state is not saved, as the processor could not be stopped\n",
            stderr);
        exitCode = ExitNotSaved;
    } else if (options.save && saveState() != 1) {
        const char* reason = saveFailureReason();
        std::fprintf(stderr, "abacore-headless: cannot save the state file \"%s\"%s%s\n",
                     stateFileName(), *reason ? ": " : "", reason);
        exitCode = ExitNotSaved;
    }
    // A thread that could not be stopped still runs: end without tearing down what it uses.
    if (!stoppedCleanly) {
        std::fflush(stderr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
