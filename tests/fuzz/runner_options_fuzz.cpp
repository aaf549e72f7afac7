// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The headless runner's option parser (frontend/headless/runner_options.h: parseArguments, then
// setFileNames) against its rules, read here on their own. The input is the argument list, its
// arguments separated by NUL bytes (argv[0] is the program's name). An oracle walks the list as
// the rules describe it and decides whether it is well-formed, what --help cuts off, what every
// count and flag becomes and which file names the machine gets:
//   - an option of the list takes the next argument as its value when it has one ("--ticks
//     --help" is a --ticks without a number);
//   - a "/" argument is "/rom:VALUE" and "/ram:VALUE" pieces (names in any case), each value
//     free of blanks; the last /rom: value names the ROM, unless it has 260 characters or more,
//     which is refused; --rom and --ram (not empty) win over them and are refused from 260 on;
//     a ROM or state name that ends up empty is refused;
//   - counts are decimal digits only: --ticks at most 1000000000, --scale 1 to 8, --busy-limit
//     anything below 2^32;
//   - --screenshot ends in .png or .pbm after at least one more character, --gif in .gif;
//     --receive and --load-state take any name but an empty one;
//   - --symbols and --trace name a file (not empty), --trace-from is a count, --trace-limit a
//     count of 1 or more, --break-stops a flag;
//   - --event is a script line: a debugging line (break, watch, registers, dump), a link line
//     ("send FILE at T") or a key script line, accepted
//     as those parsers accept it (they have fuzz targets of their own); --script names one of
//     the files laid out here (an input that names another file is skipped, so that nothing
//     outside the scratch folder is read); no event, send, registers or dump lies after the
//     last tick, and registers and dump lines are refused with --realtime.
//   - before anything else every "--NAME=VALUE" of an option that takes a value is "--NAME"
//     "VALUE" (VALUE may be empty or hold "="); one of an option that takes none (--help and
//     --version among them) is refused;
//   - --timing takes keys or hardware (the last one counts), --speed 1, 2, 4 or max and only
//     with --timing hardware and --realtime, --timing-report only with --timing hardware;
//   - --demo takes no --rom and no /rom:, and without --ram or /ram: the state file is
//     Demo-stat.bin;
//   - --version ends the reading as --help does, but what came before it stands: it must be
//     well-formed and its file names fit, though no tick check or sort comes after it.
// The parser must accept exactly the well-formed lists, refuse every other with a reason, and
// give back what the oracle expects: counts, flags, names as given, events in tick order.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/headless/debug_script.h"
#include "frontend/headless/link_script.h"
#include "frontend/headless/runner_options.h"
#include "frontend/posix/posix_files.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The script files, by the name an input gives them, and what the oracle knows of each.
struct ScriptFile {
    const char* name;
    const char* text;  // nullptr: a folder; "": none at all
    bool readable;     // every line a script line
    std::vector<uint32_t> eventTicks, sendTicks;
};

const std::vector<ScriptFile>& scriptFiles() {
    static const std::vector<ScriptFile> files = [] {
        std::vector<ScriptFile> all{
            {"keys.txt",
             "# a click and a send\r\n\npress ENTER at 1\r\nrelease at 2\nsend p.85p at 3\n",
             true,
             {1, 2},
             {3}},
            {"late.txt", "stop at 7000\n", true, {7000}, {}},
            {"bad.txt", "press ENTER at 1\njump at 2\n", false, {}, {}},
            {"folder", nullptr, false, {}, {}},
            {"missing.txt", "", false, {}, {}},
        };
        for (const ScriptFile& file : all) {
            const auto path = scratchFolder() / file.name;
            if (!file.text) std::filesystem::create_directory(path);
            else if (*file.text) writeScratchFile(path, file.text);
        }
        return all;
    }();
    return files;
}

bool startsWithFolded(const std::string& text, size_t at, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size()) return false;
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The name's last four characters, in small letters, when more come before them; else "".
std::string extensionOf(const std::string& name) {
    if (name.size() <= 4) return "";
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

bool isPictureName(const std::string& name) {
    const std::string extension = extensionOf(name);
    return extension == ".png" || extension == ".pbm";
}

struct Expected {
    bool skip = false;  // the input names a file outside the scratch folder
    bool split = true;  // every --NAME=VALUE was split (false: a flag with a value stopped it)
    bool wellFormed = true;
    bool help = false;
    bool version = false;
    uint32_t ticks = 100, busyLimit = 1000, scale = 1;
    bool realtime = false, save = false, strict = false, demo = false, breakStops = false;
    bool hardware = false, speedGiven = false, timingReport = false;
    std::string symbols, trace;
    uint32_t traceFrom = 0, traceLimit = 0;
    std::vector<uint32_t> inspectionTicks;
    std::string screenshot, gif, receiveFolder, loadState;
    bool romGiven = false, ramGiven = false;  // --rom, --ram
    std::string rom, ram;
    bool romOption = false, ramOption = false;  // a /rom:, a /ram: piece
    std::string lastRomValue, lastRamValue;
    std::vector<uint32_t> eventTicks, sendTicks;
};

// A "/" argument: false when a piece is no /rom: or /ram: or holds a blank.
bool readWindowOptions(const std::string& argument, Expected& e) {
    size_t at = 0;
    while (at < argument.size()) {
        size_t next = argument.find('/', at + 1);
        if (next == std::string::npos) next = argument.size();
        const bool rom = startsWithFolded(argument, at + 1, "rom:");
        if (!rom && !startsWithFolded(argument, at + 1, "ram:")) return false;
        const std::string value = argument.substr(at + 5, next - (at + 5));
        if (value.find_first_of(" \t\n\r") != std::string::npos) return false;
        (rom ? e.romOption : e.ramOption) = true;
        (rom ? e.lastRomValue : e.lastRamValue) = value;
        at = next;
    }
    return true;
}

void addScriptLine(const std::string& line, Expected& e) {
    DebugOptions debug;
    LinkOptions link;
    std::string error;
    if (parseDebugScriptLine(line, debug, error)) {
        if (!error.empty()) e.wellFormed = false;
        for (const InspectEvent& i : debug.inspections) e.inspectionTicks.push_back(i.tick);
        return;
    }
    if (parseLinkScriptLine(line, link, error)) {
        if (!error.empty()) e.wellFormed = false;
        for (const SendEvent& send : link.sends) e.sendTicks.push_back(send.tick);
        return;
    }
    std::vector<ScriptEvent> events;
    if (!parseScriptLine(line, events, error)) e.wellFormed = false;
    for (const ScriptEvent& event : events) e.eventTicks.push_back(event.tick);
}

constexpr const char* valueOptions[] = {
    "--rom",     "--ram",        "--ticks",      "--busy-limit",  "--script",    "--event",
    "--scale",   "--screenshot", "--gif",        "--receive",     "--timing",    "--speed",
    "--symbols", "--trace",      "--trace-from", "--trace-limit", "--load-state"};
constexpr const char* flagOptions[] = {"--realtime", "--save",          "--strict-link",
                                       "--help",     "--timing-report", "--version",
                                       "--demo",     "--break-stops"};

bool among(const char* const* names, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i]) return true;
    return false;
}

// The list with every --NAME=VALUE of a value option split in two (joined[i] marks a NAME
// that was split from its value); false when a flag has a value.
bool splitValues(std::vector<std::string>& args, std::vector<bool>& joined) {
    std::vector<std::string> split{args[0]};
    joined.assign(1, false);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            const std::string name = arg.substr(0, equals);
            if (among(valueOptions, std::size(valueOptions), name)) {
                split.push_back(name);
                split.push_back(arg.substr(equals + 1));
                joined.push_back(true);
                joined.push_back(false);
                continue;
            }
            if (among(flagOptions, std::size(flagOptions), name)) {
                joined.clear();  // no split list: the caller then gives the list as it came
                return false;
            }
        }
        split.push_back(arg);
        joined.push_back(false);
    }
    args = split;
    return true;
}

// The list as the program is given it: each value that came as --NAME=VALUE joined to its name
// again (the parser splits it once; a value that itself looks like --NAME=... stays a value).
std::vector<std::string> asGiven(const std::vector<std::string>& args,
                                 const std::vector<bool>& joined) {
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        if (joined[i]) {
            given.push_back(args[i] + "=" + args[i + 1]);
            ++i;
        } else {
            given.push_back(args[i]);
        }
    }
    return given;
}

// Splits the --NAME=VALUE arguments and rewrites the --script values into the scratch
// folder's paths: `args` is then the split list, which asGiven turns back into the parser's.
Expected expectedOf(std::vector<std::string>& args, std::vector<bool>& joined) {
    Expected e;
    if (!splitValues(args, joined)) {
        e.split = false;
        e.wellFormed = false;
        return e;
    }
    const size_t n = args.size();
    for (size_t i = 1; i < n && e.wellFormed; ++i) {
        const std::string arg = args[i];
        const bool hasValue = i + 1 < n;
        if (arg == "--help" || arg == "-h") {
            e.help = true;
            return e;
        }
        if (arg == "--version") {
            e.version = true;
            break;
        }
        uint64_t count = 0;
        if (arg == "--strict-link") {
            e.strict = true;
        } else if (arg == "--break-stops") {
            e.breakStops = true;
        } else if (arg == "--symbols" || arg == "--trace") {
            e.wellFormed = hasValue && !args[i + 1].empty();
            if (e.wellFormed) (arg == "--symbols" ? e.symbols : e.trace) = args[++i];
        } else if (arg == "--trace-from" || arg == "--trace-limit") {
            e.wellFormed = hasValue && readNumber(args[++i], UINT32_MAX, count) &&
                           (arg == "--trace-from" || count >= 1);
            (arg == "--trace-from" ? e.traceFrom : e.traceLimit) = uint32_t(count);
        } else if (arg == "--receive") {
            e.wellFormed = hasValue && !args[i + 1].empty();
            if (e.wellFormed) e.receiveFolder = args[++i];
        } else if (arg == "--load-state") {
            e.wellFormed = hasValue && !args[i + 1].empty();
            if (e.wellFormed) e.loadState = args[++i];
        } else if (!arg.empty() && arg[0] == '/') {
            e.wellFormed = readWindowOptions(arg, e);
        } else if (!hasValue && (arg == "--rom" || arg == "--ram" || arg == "--ticks" ||
                                 arg == "--busy-limit" || arg == "--script" || arg == "--event" ||
                                 arg == "--screenshot" || arg == "--scale" || arg == "--gif")) {
            e.wellFormed = false;
        } else if (arg == "--rom" || arg == "--ram") {
            const std::string& name = args[++i];
            e.wellFormed = !name.empty();
            (arg == "--rom" ? e.romGiven : e.ramGiven) = true;
            (arg == "--rom" ? e.rom : e.ram) = name;
        } else if (arg == "--ticks") {
            e.wellFormed = readNumber(args[++i], UINT32_MAX, count) && count <= 1000000000;
            e.ticks = uint32_t(count);
        } else if (arg == "--busy-limit") {
            e.wellFormed = readNumber(args[++i], UINT32_MAX, count);
            e.busyLimit = uint32_t(count);
        } else if (arg == "--scale") {
            e.wellFormed = readNumber(args[++i], UINT32_MAX, count) && count >= 1 && count <= 8;
            e.scale = uint32_t(count);
        } else if (arg == "--screenshot") {
            e.screenshot = args[++i];
            e.wellFormed = isPictureName(e.screenshot);
        } else if (arg == "--gif") {
            e.gif = args[++i];
            e.wellFormed = extensionOf(e.gif) == ".gif";
        } else if (arg == "--realtime") {
            e.realtime = true;
        } else if (arg == "--save") {
            e.save = true;
        } else if (arg == "--demo") {
            e.demo = true;
        } else if (arg == "--timing-report") {
            e.timingReport = true;
        } else if (!hasValue && (arg == "--timing" || arg == "--speed")) {
            e.wellFormed = false;
        } else if (arg == "--timing") {
            const std::string& mode = args[++i];
            e.wellFormed = mode == "keys" || mode == "hardware";
            e.hardware = mode == "hardware";
        } else if (arg == "--speed") {
            const std::string& speed = args[++i];
            e.wellFormed = speed == "1" || speed == "2" || speed == "4" || speed == "max";
            e.speedGiven = true;
        } else if (arg == "--event") {
            addScriptLine(args[++i], e);
        } else if (arg == "--script") {
            const ScriptFile* file = nullptr;
            for (const ScriptFile& known : scriptFiles())
                if (args[i + 1] == known.name) file = &known;
            if (!file) {
                e.skip = true;
                return e;
            }
            args[++i] = (scratchFolder() / file->name).string();
            e.wellFormed = file->readable;
            e.eventTicks.insert(e.eventTicks.end(), file->eventTicks.begin(),
                                file->eventTicks.end());
            e.sendTicks.insert(e.sendTicks.end(), file->sendTicks.begin(), file->sendTicks.end());
        } else {
            e.wellFormed = false;
        }
    }
    if (!e.wellFormed) return e;
    if (!e.version) {
        // --speed paces only --timing hardware --realtime; --timing-report needs the hardware.
        if (e.speedGiven && (!e.hardware || !e.realtime)) e.wellFormed = false;
        if (e.timingReport && !e.hardware) e.wellFormed = false;
        for (uint32_t tick : e.eventTicks) e.wellFormed = e.wellFormed && tick <= e.ticks;
        for (uint32_t tick : e.sendTicks) e.wellFormed = e.wellFormed && tick <= e.ticks;
        for (uint32_t tick : e.inspectionTicks) e.wellFormed = e.wellFormed && tick <= e.ticks;
        if (e.realtime && !e.inspectionTicks.empty()) e.wellFormed = false;
    }
    // The names: --rom wins over /rom:, whose last value must fit all the same.
    if (!e.romGiven) e.rom = e.romOption ? e.lastRomValue : defaultRomFileName;
    if (!e.ramGiven) e.ram = e.ramOption ? e.lastRamValue : defaultStateFileName;
    const auto fits = [](const std::string& name) { return name.size() < 260; };
    if (!fits(e.rom) || !fits(e.ram) || e.rom.empty() || e.ram.empty()) e.wellFormed = false;
    if ((e.romOption && !fits(e.lastRomValue)) || (e.ramOption && !fits(e.lastRamValue)))
        e.wellFormed = false;
    // --demo takes no ROM image, and has a state file of its own unless one is named.
    if (e.demo && (e.romGiven || e.romOption)) e.wellFormed = false;
    if (e.demo && !e.ramGiven && !e.ramOption) e.ram = demoStateFileName;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"abacore-headless"};
    args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += char(data[i]);
    }
    if (size == 0) args.pop_back();
    if (args.size() > 64) return 0;  // long lists say nothing new and run slowly

    installFileHost(posixFileHost());
    resetHardware();
    resetMachineFiles();
    const std::vector<std::string> original = args;
    std::vector<bool> joined;
    const Expected expected = expectedOf(args, joined);
    if (expected.skip) return 0;
    // A flag given a value stops the split: the program then sees the list as it came.
    std::vector<std::string> given = expected.split ? asGiven(args, joined) : original;

    std::vector<char*> argv;
    for (std::string& arg : given) argv.push_back(arg.data());
    argv.push_back(nullptr);
    RunnerOptions options;
    bool run = false;
    std::string refusal;
    bool refused = false;
    try {
        run = parseArguments(int(given.size()), argv.data(), options);
        if (run) setFileNames(options);
    } catch (const UsageError& error) {
        refused = true;
        refusal = error.message;
    }

    if (expected.help) {
        checkRule(!refused && !run, "--help after well-formed arguments stops the reading");
        return 0;
    }
    checkRule(refused != expected.wellFormed, "a list is accepted exactly when it is well-formed");
    if (refused) {
        checkRule(!refusal.empty(), "every refusal says why");
        return 0;
    }
    checkRule(run, "an accepted list without --help runs");
    checkRule(options.showVersion == expected.version, "--version is seen exactly when given");
    if (expected.version) return 0;  // what came before it was read, nothing after
    checkRule(options.ticks == expected.ticks, "--ticks is the last number given (100 without)");
    checkRule(options.busyLimit == expected.busyLimit, "--busy-limit is the last number given");
    checkRule(options.scale == expected.scale, "--scale is the last number given (1 without)");
    checkRule(options.realtime == expected.realtime && options.save == expected.save &&
                  options.link.strict == expected.strict && options.demo == expected.demo,
              "--realtime, --save, --strict-link and --demo are set exactly when given");
    checkRule(options.screenshot == expected.screenshot, "--screenshot is the name as given");
    checkRule(options.gif == expected.gif, "--gif is the name as given");
    checkRule(options.loadState == expected.loadState, "--load-state is the name as given");
    checkRule(options.link.receiveFolder == expected.receiveFolder,
              "--receive is the folder as given");
    checkRule(options.debug.symbolsFile == expected.symbols &&
                  options.debug.traceFile == expected.trace &&
                  options.debug.traceFrom == expected.traceFrom &&
                  options.debug.traceLimit == expected.traceLimit &&
                  options.debug.breakStops == expected.breakStops,
              "--symbols, --trace, --trace-from, --trace-limit and --break-stops are as given");
    checkRule(options.debug.inspections.size() == expected.inspectionTicks.size(),
              "every registers and dump line is kept");
    checkRule(romFileName() == expected.rom, "the ROM's name is the one given last, as given");
    checkRule(stateFileName() == expected.ram,
              "the state file's name is the one given last, as given");
    checkRule(options.events.size() == expected.eventTicks.size(), "every key event is kept");
    checkRule(options.link.sends.size() == expected.sendTicks.size(), "every send is kept");
    for (size_t i = 0; i < options.events.size(); ++i) {
        checkRule(options.events[i].tick <= options.ticks, "no event lies after the last tick");
        checkRule(i == 0 || options.events[i - 1].tick <= options.events[i].tick,
                  "the events are in tick order");
    }
    return 0;
}
