// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/headless/runner_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "frontend/headless/picture_files.h"
#include "frontend/startup/command_line.h"
#include "frontend/text/text_case.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"

// Turns the runner's arguments into a RunnerOptions and then into the machine files' names,
// throwing UsageError at the first rule broken. Control runs in one direction: parseArguments
// splits every --name=value, parseSplitArguments reads the resulting list from left to right, and
// script text goes line by line through addScriptLine, whether it comes from a file or from
// --event. Checks that compare two options wait until the whole list is read, since options may
// come in any order. setFileNames is a separate, later step: it needs the filled options and
// changes names held outside them, while parsing changes only the RunnerOptions it is given.
const char runnerUsage[] = R"(Usage: abacore-headless [/rom:FILE] [/ram:FILE] [options]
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
  --timing keys|hardware
                        keys (the default): interrupts come with key events, as in the
                        window program; hardware: the calculator's 6 MHz clock and 200 Hz
                        timer, keys held as long as pressed, port 0's LCD memory, grey shades
                        and the contrast in the pictures; deterministic, a tick is 300000
                        T-states, unless --realtime
  --speed 1|2|4|max     --timing hardware --realtime: the calculator's speed, 2 or 4 times it,
                        or as fast as the host allows (default 1)
  --timing-report       at the end, on stderr: the T-states run, the host time and the CPU
                        time the run took (--timing hardware)
  --busy-limit MS       deterministic mode: how long to wait for a halt before the ticks follow
                        the clock instead (default 1000)
  --script FILE         key script, one event a line (see below); may be repeated
  --event "TEXT"        one event in the script syntax; may be repeated
  --screenshot FILE     write the LCD picture at the end: FILE.png or FILE.pbm
  --gif FILE            record the whole run as an animated GIF, FILE.gif: one frame for each
                        change of the LCD picture, shown for the ticks it lasted (5/100 s each)
  --scale N             each LCD pixel becomes N x N picture pixels (1 to 8, default 1), in
                        the pictures and the recording
  --save                save the state file at the end (to the /ram: name)
  --load-state FILE     start from a saved state (FILE and FILE.snapshot, as save-state writes
                        them, or any state file) instead of the /ram: file
  --demo                run the built-in test firmware instead of a ROM image (its state
                        file "Demo-stat.bin" unless --ram or /ram: names one)
  --version             print the version line ("Abacore 1.0") and end
  --help                this text
An option that takes a value takes it as the next argument or after "=": --ticks=30,
--event="press ENTER at 2", --rom=/path/to/rom.bin.

Script lines (blank lines and lines starting with # are ignored; keywords in any case):
  press KEY at T        press the key on the middle of its rectangle before tick T; KEY is its
                        name or label in the key table (ENTER, F1, up, down, left, right, 2nd,
                        ALPHA, EXIT, MORE, x-VAR, DEL, CLEAR, ON, 0-9, +, -, *, /, ., (-), STO>,
                        x^2, ...) or code:N
  release at T          release the mouse button before tick T
  screenshot FILE at T  write the LCD picture after tick T (FILE as written, blanks kept)
  stop at T             stop the emulation before tick T, as closing the window does
  save-state FILE at T  save the machine after tick T: FILE, a state file (a valid /ram: file),
                        and FILE.snapshot beside it with what a state file cannot hold
  load-state FILE at T  put a saved state in place after tick T
  rewind N at T         before tick T, go back to the calculator (and the keys held) as it was
                        before tick T-N; the history keeps a step every 5 ticks for a minute,
                        so T-N is a multiple of 5 (at least 5) and N at most 1200
Numbers (N, MS, T) are plain decimal digits. Tick 0 is the start (after the processor first
settles), ticks 1 to N follow. Events of one tick happen in the order given. In pictures a lit
LCD pixel is white and a dark one black, as in the Windows program (the native window's
LCD colours are its own).

Report (stdout): "running" (still running after the last tick), "stopped" (by a stop event),
"Illegal Z80 opcode at PC 0x<hex>", "Loading romfile failed." or
"Wrong ROM version. Version 10.0 needed." (the reason on stderr).
Exit codes: 0 ran to the end (running or stopped), 1 illegal opcode (nothing saved), 2 ROM
could not be used, 3 the state file could not be saved, 4 a picture or the recording could not
be written, 5 the emulation thread could not be started, 7 a breakpoint or watch ended the run
(--break-stops; nothing saved), 8 a state could not be saved, loaded or rewound to (the reason
on stderr), 64 bad usage (message on stderr).
)";

namespace {

// The limit in the message is derived from fileNameCapacity, so it follows a change of that
// constant. `option` is the spelling the user knows, "--rom" or "/rom:", because both routes to a
// name end in this message.
UsageError fileNameError(const char* option) {
    return UsageError{std::string(option) + " needs a file name of 1 to " +
                      std::to_string(fileNameCapacity - 1) + " characters"};
}

// Offers the line to the debug parser, then the link parser, then the key script parser. The first
// two return true when the line is theirs, even if it is faulty, and report the fault in `error`.
// `where` is put before the message: "FILE:LINE" for a script, "--event" for a single event.
void addScriptLine(RunnerOptions& options, const std::string& line, const std::string& where) {
    std::string error;
    if (parseDebugScriptLine(line, options.debug, error)) {
        if (!error.empty()) throw UsageError{where + ": " + error};
        return;
    }
    if (parseLinkScriptLine(line, options.link, error)) {
        if (!error.empty()) throw UsageError{where + ": " + error};
        return;
    }
    // This parser comes last because its result means something else: false is an error, not "not
    // mine". Placed earlier, it would refuse the debug and link lines as faulty.
    if (!parseScriptLine(line, options.events, error)) throw UsageError{where + ": " + error};
}

// A script is a regular file or a named pipe (read as a file is): a folder would read as an
// empty script and a device such as /dev/zero as an endless one, so both are refused. Its lines
// and its whole are bounded, so that a pipe that never ends cannot take all memory either.
void readScript(RunnerOptions& options, const std::string& fileName) {
    struct stat info;
    // A stat that fails is no error at this point: a missing file falls through to the open below,
    // which reports it. The check comes before the open, so a refused device is never opened.
    if (stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
        throw UsageError{"the script \"" + fileName + "\" is " +
                         (S_ISDIR(info.st_mode) ? "a folder" : "a device") + ", not a file"};
    // Binary mode hands over the bytes unchanged, so the carriage return of a CR LF line end is
    // taken off by hand further down.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw UsageError{"cannot read the script \"" + fileName + "\""};
    size_t number = 0, total = 0;
    std::string line;
    // `c` is an int so that the end-of-file value stays distinct from a byte of 0xFF, which would
    // otherwise end the script early.
    for (int c; (c = file.get()) != std::char_traits<char>::eof();) {
        // Line feeds and carriage returns count too. A script of exactly maxScriptSize bytes (16
        // << 20 = 16777216) passes and the next byte throws.
        if (++total > maxScriptSize)
            throw UsageError{"the script \"" + fileName + "\" is longer than " +
                             std::to_string(maxScriptSize) + " bytes"};
        if (c != '\n') {
            // Tested before the character is appended, so a line of 4096 characters is accepted
            // and the 4097th throws. A carriage return before the line feed counts as one of them.
            // `number` holds the lines already finished, hence the + 1 for the line still being
            // read.
            if (line.size() == maxScriptLineLength)
                throw UsageError{fileName + ":" + std::to_string(number + 1) +
                                 ": a line longer than " + std::to_string(maxScriptLineLength) +
                                 " characters"};
            line += char(c);
            continue;
        }
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines take effect as they are read, so when a later line throws, `options` already holds
        // the events of the earlier ones.
        addScriptLine(options, line, fileName + ":" + std::to_string(number));
        line.clear();
    }
    // get() gives the same end value for the end of the file and for a read error; only bad()
    // tells them apart. Without this test a script cut off by an error would run as if it were
    // complete. It comes before the last line is handled, so that a fragment is not parsed.
    if (file.bad()) throw UsageError{"cannot read the script \"" + fileName + "\""};
    if (!line.empty()) {  // a last line without its line feed
        if (line.back() == '\r') line.pop_back();
        addScriptLine(options, line, fileName + ":" + std::to_string(number + 1));
    }
}

// A "/" argument is passed on to parseCommandLine, which reads "/rom:" and "/ram:" (in any
// case), each value up to the next "/" or blank, and ignores anything else: so every "/" of
// the argument must begin one of the two, and no blank may cut a value short.
void checkWindowOptions(const std::string& arg) {
    // `at` stands on a "/" at the start of each round. "/rom:a.bin/ram:b.bin" gives end = 10, the
    // second "/", then at = 10 and end = npos, which finishes the loop. "/rom:/usr/x" gives end =
    // 5, and the second round refuses "/usr" because it begins neither option.
    for (size_t at = 0; at < arg.size();) {
        size_t end = arg.find_first_of("/ \t\n\r", at + 1);
        const char* option = arg.c_str() + at + 1;
        if (!startsWithIgnoringCase(option, "rom:") && !startsWithIgnoringCase(option, "ram:")) {
            // When `end` is npos, end - at is still a huge count, which substr cuts at the end of
            // the argument. The longer hint is added only for at > 0, where an earlier piece was
            // accepted and the user probably wrote a path as its value.
            throw UsageError{"unknown option \"" + arg.substr(at, end - at) + "\"" +
                             (at > 0 ? " in \"" + arg + "\" (a /rom: or /ram: value ends at " +
                                           "\"/\"; --rom and --ram take any name)"
                                     : "")};
        }
        // A blank is refused even at the very end of the argument. Arguments are later joined with
        // blanks, so whatever followed it would no longer belong to the value.
        if (end != std::string::npos && arg[end] != '/')
            throw UsageError{"\"" + arg + "\": a /rom: or /ram: value ends at a blank; " +
                             "--rom and --ram take any name"};
        at = end == std::string::npos ? arg.size() : end;
    }
}

// The options written --name=value, and those that take no value.
constexpr const char* valueOptions[] = {
    "--rom",     "--ram",        "--ticks",      "--busy-limit",  "--script",    "--event",
    "--scale",   "--screenshot", "--gif",        "--receive",     "--timing",    "--speed",
    "--symbols", "--trace",      "--trace-from", "--trace-limit", "--load-state"};
// A new option has to go into one of these two lists as well as into its parser, including options
// read by the link and debug parsers. Left out of both, its --name=value form stays whole and is
// not recognised as --name.
constexpr const char* flagOptions[] = {"--realtime", "--save",          "--strict-link",
                                       "--help",     "--timing-report", "--version",
                                       "--demo",     "--break-stops"};

// N is deduced from the array, so both lists can grow without a count to maintain. The comparison
// is of whole names and is case-sensitive.
template <size_t N>
bool listed(const char* const (&names)[N], const std::string& name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The arguments with every --name=value split in two, "--name" and "value" (the value may be
// empty or hold "=" itself), so that the parser sees each option as it sees "--name value".
// A value given to an option that takes none is a usage error; any other argument, an unknown
// --name=value among them, stays as it is.
std::vector<std::string> splitOptionValues(int argc, char** argv) {
    // The program name, or an empty string when argc is 0, keeps index 0 filled, so the parser can
    // start at 1 as it would with main's argv.
    std::vector<std::string> arguments{argc > 0 ? argv[0] : ""};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            const std::string name = arg.substr(0, equals);
            if (listed(valueOptions, name)) {
                arguments.push_back(name);
                // Only the first "=" divides: "--ram=a=b" becomes "--ram" and "a=b", and
                // "--ticks=" becomes "--ticks" and an empty value, which the option's own check
                // then judges.
                arguments.push_back(arg.substr(equals + 1));
                continue;
            }
            if (listed(flagOptions, name))
                throw UsageError{name + " takes no value (\"" + arg + "\")"};
        }
        arguments.push_back(arg);
    }
    return arguments;
}

// Declared ahead because parseArguments, outside the unnamed namespace, calls it before its
// definition. The namespace reopened below is the same one, so this is the same function.
bool parseSplitArguments(int argc, char** argv, RunnerOptions& options);

}  // namespace

// `arguments` owns the text and `split` only points into it, so the strings must all be in place
// before the first pointer is taken: growing the vector afterwards could move them. Unlike main's
// argv, `split` has no null pointer at its end, so the readers must keep to argc.
bool parseArguments(int argc, char** argv, RunnerOptions& options) {
    std::vector<std::string> arguments = splitOptionValues(argc, argv);
    std::vector<char*> split;
    for (std::string& argument : arguments) split.push_back(argument.data());
    return parseSplitArguments(static_cast<int>(split.size()), split.data(), options);
}

namespace {

// Each round handles one option and moves `i` past its values. The branches only store and check
// single values; the rules between options follow the loop. A repeated option with a single value
// overwrites the earlier one, while scripts, events and "/" arguments add up.
bool parseSplitArguments(int argc, char** argv, RunnerOptions& options) {
    auto value = [&](int& i) -> const char* {
        // `i` is taken by reference, so the loop skips the value once it is read. The next
        // argument is taken whatever it looks like: "--script --save" reads a script named
        // "--save".
        if (i + 1 >= argc) throw UsageError{std::string(argv[i]) + " needs a value"};
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Leaves at once, without the checks and the sort after the loop, so `options` is only
        // partly filled and not fit for a run. The same holds for --version below.
        if (arg == "--help" || arg == "-h") return false;
        if (arg == "--version") {
            options.showVersion = true;
            return true;
        }
        std::string linkError;
        if (int taken = parseLinkOption(argc, argv, i, options.link, linkError)) {
            if (!linkError.empty()) throw UsageError{linkError};
            // `taken` counts the option itself and the loop adds one more: for 2 arguments, i
            // moves by 1 here and by 1 in ++i.
            i += taken - 1;
            continue;
        }
        if (int taken = parseDebugOption(argc, argv, i, options.debug, linkError)) {
            if (!linkError.empty()) throw UsageError{linkError};
            i += taken - 1;
            continue;
        }
        if (arg[0] == '/') {
            checkWindowOptions(arg);
            // The blank after each argument ends its last value, so the next argument cannot run
            // into it. An empty argument does not get here: arg[0] is then the null character, and
            // it ends as an unknown option.
            options.windowCommandLine += arg + " ";
        } else if (arg == "--rom" || arg == "--ram") {
            // Only emptiness is checked here; the length is left to the setters in setFileNames,
            // which alone decide it.
            std::string name = value(i);
            if (name.empty()) throw fileNameError(arg.c_str());
            (arg == "--rom" ? options.romName : options.stateName) = name;
        } else if (arg == "--load-state") {
            options.loadState = value(i);
            if (options.loadState.empty()) throw UsageError{"--load-state needs a file name"};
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
            // The file is read at this point in the list, so its events keep their place among
            // those of other --script and --event options. Their ticks cannot be checked yet,
            // since --ticks may still follow.
            readScript(options, value(i));
        } else if (arg == "--event") {
            addScriptLine(options, value(i), "--event");
        } else if (arg == "--screenshot") {
            options.screenshot = value(i);
            // Checked before the run, so that a name with no usable format is refused now and not
            // after all the ticks have passed.
            if (pictureFormatOf(options.screenshot.c_str()) == PictureFormat::None)
                throw UsageError{"--screenshot needs a file name ending in .png or .pbm"};
        } else if (arg == "--gif") {
            options.gif = value(i);
            if (!isGifName(options.gif.c_str()))
                throw UsageError{"--gif needs a file name ending in .gif"};
        } else if (arg == "--scale") {
            // parseCount fills a local value, so options.scale changes only once the range has
            // been checked.
            uint32_t scale = 0;
            if (!parseCount(value(i), scale) || scale < 1 || scale > maxPictureScale)
                throw UsageError{"--scale needs a number from 1 to 8"};
            options.scale = scale;
        } else if (arg == "--save") {
            options.save = true;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--timing") {
            const std::string mode = value(i);
            if (mode == "keys") options.timing = TimingMode::KeyEvents;
            else if (mode == "hardware") options.timing = TimingMode::Hardware;
            else throw UsageError{"--timing needs keys or hardware, not \"" + mode + "\""};
        } else if (arg == "--speed") {
            const std::string speed = value(i);
            if (speed == "1") options.speed = EmulationSpeed::Calculator;
            else if (speed == "2") options.speed = EmulationSpeed::Double;
            else if (speed == "4") options.speed = EmulationSpeed::Quadruple;
            else if (speed == "max") options.speed = EmulationSpeed::Unlimited;
            else throw UsageError{"--speed needs 1, 2, 4 or max, not \"" + speed + "\""};
            // Needed because "--speed 1" leaves `speed` at its default, and the check after the
            // loop must still tell that it was given.
            options.speedGiven = true;
        } else if (arg == "--timing-report") {
            options.timingReport = true;
        } else {
            throw UsageError{"unknown option \"" + arg + "\""};
        }
    }
    if (options.speedGiven && (options.timing != TimingMode::Hardware || !options.realtime))
        throw UsageError{
            "--speed paces the clock of --timing hardware --realtime; a "
            "deterministic run follows the T-states"};
    if (options.timingReport && options.timing != TimingMode::Hardware)
        throw UsageError{"--timing-report needs --timing hardware"};
    // An event on the last tick itself is allowed: with --ticks 30, tick 30 passes and tick 31
    // throws. With --ticks 0 only tick 0 is left. The sends and inspections below follow the same
    // rule.
    for (const ScriptEvent& event : options.events)
        if (event.tick > options.ticks)
            throw UsageError{"an event at tick " + std::to_string(event.tick) +
                             " lies after the last tick (" + std::to_string(options.ticks) + ")"};
    for (const SendEvent& send : options.link.sends)
        if (send.tick > options.ticks)
            throw UsageError{"a send at tick " + std::to_string(send.tick) +
                             " lies after the last tick (" + std::to_string(options.ticks) + ")"};
    for (const InspectEvent& inspection : options.debug.inspections)
        if (inspection.tick > options.ticks)
            throw UsageError{"a registers or dump line at tick " + std::to_string(inspection.tick) +
                             " lies after the last tick (" + std::to_string(options.ticks) + ")"};
    if (options.realtime && !options.debug.inspections.empty())
        throw UsageError{"registers and dump lines need the deterministic mode (no --realtime)"};
    // The sort must be stable. "press ENTER at 5", "press F1 at 2", "release at 5" become F1 at 2,
    // ENTER at 5, release at 5; an unstable sort could put the release before its press. Only
    // these events are sorted here; sends and inspections stay as their parsers left them.
    std::stable_sort(options.events.begin(), options.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
    return true;
}

}  // namespace

// A value the window program would skip as too long, or an empty one, is a usage error here.
void setFileNames(const RunnerOptions& options) {
    // Goes first so that the setters below override what the "/" arguments named. An empty romName
    // or stateName means the option was not given, and the name in place then stands.
    CommandLineResult names = parseCommandLine(options.windowCommandLine.c_str());
    if (!options.romName.empty() && !setRomFileName(options.romName)) throw fileNameError("--rom");
    if (!options.stateName.empty() && !setStateFileName(options.stateName))
        throw fileNameError("--ram");
    // A /rom: value that is too long is refused even when --rom supplied a good name. The
    // emptiness test looks at the name finally in force. The same goes for /ram: below.
    if (names.romNameTooLong || !*romFileName()) throw fileNameError("/rom:");
    if (names.stateNameTooLong || !*stateFileName()) throw fileNameError("/ram:");
    if (!options.demo) return;
    // Both ways of naming an image are tested, because the name in force cannot show whether the
    // user chose it or it is the default.
    if (!options.romName.empty() || names.romNameTaken)
        throw UsageError{"--demo runs the built-in test firmware: it takes no ROM image"};
    // Only when neither --ram nor /ram: named a file. The result needs no check: the constant's 13
    // characters are well within the limit.
    if (options.stateName.empty() && !names.stateNameTaken) setStateFileName(demoStateFileName);
}
