// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/program_options.h"

#include <cstring>

#include "frontend/startup/arguments.h"
#include "frontend/startup/command_line.h"
#include "hardware/machine_files.h"

// Turns the argument list into a ProgramOptions, or into one error text for the user.
// parseProgramOptions walks the list once, tells files from options and passes each value to a
// helper that checks its length before storing it. The helpers return false or null with the error
// set, and the walk ends at the first such failure. Only the index is shared between them:
// optionValue moves it on when a value is an argument of its own.
const char programUsage[] =
    R"(Usage: abacore [--rom FILE] [--ram FILE] [--scale N] [--demo] [FILE...]
Runs the emulated TI-85 in a window. It needs your own ROM image of the calculator, version 10.0;
without one, --demo runs Abacore's own test firmware.

  --rom FILE      the ROM image (default: the one last opened from the menu, else
                  Ti85rom.bin in ~/.local/share/abacore/)
  --ram FILE      the state file, read at the start and written when you close with Yes
                  (default: Ti85stat.bin beside the default ROM image; Demo-stat.bin for
                  the demo)
  --scale N       the window's size for this run: 1, 2 or 3 times the calculator picture
                  (the menu's Scale is remembered)
  --demo          run the built-in test firmware instead of a ROM image
  --symbols FILE  names for the debugger (Ctrl+D): pasmo's symbol table, or lines of
                  NAME = VALUE or NAME EQU VALUE
  --version       print the version and end
  --help          this text
  /rom:FILE /ram:FILE  the Windows program's options, for files of the current folder
  FILE...         files to open, as if dropped on the window (names or file:// URIs): a
                  calculator file is sent to the calculator, a ROM image started or offered

A second start hands its arguments to the running copy and ends.
)";

const char programVersion[] = "Abacore 1.0\n";

namespace {

// "--name=value" or "--name value"; null (and `error` set) when the value is missing.
const char* optionValue(int count, const char* const* arguments, int& i, const char* name,
                        std::string& error) {
    // Expects an argument that isOption accepted, so the character at length is "=" or the closing
    // NUL. "--rom=a.bin" yields "a.bin" from index 6; "--rom=" yields an empty value, which the
    // callers refuse.
    const char* argument = arguments[i];
    size_t length = std::strlen(name);
    if (argument[length] == '=') return argument + length + 1;
    if (i + 1 >= count) {
        error = std::string(name) + " needs a value";
        return nullptr;
    }
    // Advances the caller's index, so that its loop does not read the value again as an argument.
    return arguments[++i];
}

// True when argument is "--name" or "--name=...".
bool isOption(const char* argument, const char* name) {
    // The character behind the name decides: "--romfile" matches the first five characters of
    // "--rom" but has "f" at index 5 and is refused. Equal prefixes mean the argument is at least
    // that long, so the index stays inside it.
    size_t length = std::strlen(name);
    return std::strncmp(argument, name, length) == 0 &&
           (argument[length] == '\0' || argument[length] == '=');
}

// Leaves target as it was when the length is refused.
bool takeFileName(const char* value, const char* name, std::string& target, std::string& error) {
    size_t length = std::strlen(value);
    if (length == 0 || length >= fileNameCapacity) {
        error = std::string(name) + " needs a file name of 1 to " +
                std::to_string(fileNameCapacity - 1) + " characters";
        return false;
    }
    target = value;
    return true;
}

// "/rom:NAME" and "/ram:NAME", as the Windows program reads them; a value it would skip as too
// long is an error here, so that the program never quietly uses another file.
bool takeFileOption(const char* argument, ProgramOptions& options, std::string& error) {
    char romName[fileNameCapacity] = "";
    char stateName[fileNameCapacity] = "";
    CommandLineResult result = parseCommandLineInto(argument, romName, stateName);
    if (result.romNameTooLong || result.stateNameTooLong) {
        // The first five characters are the option itself, "/rom:" or "/ram:"; the caller has
        // checked with isFileOption that they are there.
        error = "the file name in \"" + std::string(argument, 5) + "...\" has " +
                std::to_string(fileNameCapacity) + " characters or more";
        return false;
    }
    // An empty value counts as taken too, so the flag tells which option to name in the message
    // below.
    const char* option = result.romNameTaken ? "/rom:" : "/ram:";
    // A full path ends up here: in "/rom:/home/a.bin" the value stops at the "/" right behind the
    // colon and is empty, hence the pointer to --rom.
    if (!*romName && !*stateName) {
        error = std::string(option) + " needs a file name (it ends at the next \"/\"; use " +
                (result.romNameTaken ? "--rom" : "--ram") + " for a path)";
        return false;
    }
    // Both may apply, since one argument can hold two options: "/rom:a/ram:b" sets both names.
    if (result.romNameTaken) options.romName = romName;
    if (result.stateNameTaken) options.stateName = stateName;
    return true;
}

// A file to open: a name or a URI, of at most openedFileCapacity - 1 characters.
bool takeOpenedFile(const char* argument, ProgramOptions& options, std::string& error) {
    const size_t length = std::strlen(argument);
    if (length == 0 || length >= openedFileCapacity) {
        error = "a file to open needs a name of 1 to " + std::to_string(openedFileCapacity - 1) +
                " characters";
        return false;
    }
    options.files.emplace_back(argument, length);
    return true;
}

}  // namespace

bool parseProgramOptions(int count, const char* const* arguments, ProgramOptions& options,
                         std::string& error) {
    // Drops whatever an earlier call left. After a false return, options may hold the arguments
    // read before the bad one, so it is to be used only after true.
    options = ProgramOptions{};
    error.clear();
    bool optionsEnded = false;  // after "--" every argument is a file
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        // Tested first, so behind "--" even "--demo", "/rom:a" or a second "--" is a file to open.
        // An empty argument also comes this way and is refused by takeOpenedFile for its length.
        if (optionsEnded || (argument[0] != '-' && !isFileOption(argument))) {
            if (!takeOpenedFile(argument, options, error)) return false;
        } else if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (isFileOption(argument)) {
            if (!takeFileOption(argument, options, error)) return false;
        } else if (isOption(argument, "--rom") || isOption(argument, "--ram")) {
            // A repeated option overwrites the earlier value, so the last one wins, also between
            // --rom and /rom:.
            bool rom = isOption(argument, "--rom");
            const char* name = rom ? "--rom" : "--ram";
            const char* value = optionValue(count, arguments, i, name, error);
            if (!value ||
                !takeFileName(value, name, rom ? options.romName : options.stateName, error))
                return false;
        } else if (isOption(argument, "--symbols")) {
            const char* value = optionValue(count, arguments, i, "--symbols", error);
            if (!value || !takeFileName(value, "--symbols", options.symbolsName, error))
                return false;
        } else if (isOption(argument, "--scale")) {
            const char* value = optionValue(count, arguments, i, "--scale", error);
            if (!value) return false;
            // Exactly one digit from 1 to maxWindowScale: "2" gives 2, while "10" fails on its
            // second character. An empty value fails the first test, before value[1] is read.
            if (value[0] < '1' || value[0] > char('0' + maxWindowScale) || value[1] != '\0') {
                error = "--scale needs 1, 2 or 3, not \"" + std::string(value) + "\"";
                return false;
            }
            options.scale = uint32_t(value[0] - '0');
        } else if (std::strcmp(argument, "--demo") == 0) {
            options.demo = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            // Only a flag: the walk goes on, so a bad argument further along still makes the call
            // fail.
            options.showVersion = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            options.showHelp = true;
        } else {
            error = "unknown argument \"" + std::string(argument) + "\"";
            return false;
        }
    }
    // Checked after the walk, so the order of the two does not matter and a name from /rom:
    // conflicts just as one from --rom does.
    if (options.demo && !options.romName.empty()) {
        error = "--demo runs the built-in firmware: it takes no --rom";
        return false;
    }
    return true;
}
