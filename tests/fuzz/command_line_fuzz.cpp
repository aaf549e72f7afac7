// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// parseCommandLine (frontend/startup/command_line.h) against its rule. The input is the command
// line (up to its first NUL). An oracle reads every "/rom:" and "/ram:" of the text on its own: the
// name is the value of the last such option whose value is shorter than 260 characters (the
// earlier name otherwise), and the too-long flag is set when the last one's value was longer.
// Every name set is then a piece of the input with no "/" or blank, under 260 characters, and
// "/rom:NAME" alone gives the same name back.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "frontend/startup/command_line.h"
#include "hardware/machine_files.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// No parse can produce a name with a "/": these show that a name was left as it was.
constexpr char romBefore[] = "rom/before";
constexpr char ramBefore[] = "ram/before";
constexpr char separators[] = "/ \t\n\r";

struct Expected {
    std::string name;
    bool tooLong = false;
};

Expected expectedOption(const std::string& text, const char* option, const char* before) {
    Expected expected{before};
    for (size_t slash = text.find('/'); slash != std::string::npos;
         slash = text.find('/', slash + 1)) {
        std::string word = text.substr(slash + 1, 4);
        for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (word != option) continue;
        size_t start = slash + 5;
        size_t end = std::min(text.find_first_of(separators, start), text.size());
        expected.tooLong = end - start >= 260;
        if (!expected.tooLong) expected.name = text.substr(start, end - start);
    }
    return expected;
}

void checkName(const std::string& text, const char* name, const char* before, const char* option) {
    if (std::strcmp(name, before) == 0) return;
    std::string value = name;
    checkRule(text.find(value) != std::string::npos, "a name is a piece of the command line");
    checkRule(value.find_first_of(separators) == std::string::npos, "a name has no / or blank");
    checkRule(value.size() < fileNameCapacity, "a name is shorter than 260 characters");

    setRomFileName(romBefore);
    setStateFileName(ramBefore);
    std::string alone = "/";
    alone += option;
    alone += value;
    CommandLineResult again = parseCommandLine(alone.c_str());
    const char* taken = std::strcmp(option, "rom:") == 0 ? romFileName() : stateFileName();
    checkRule(value == taken, "/rom:NAME and /ram:NAME alone give NAME back");
    checkRule(!again.romNameTooLong && !again.stateNameTooLong, "a name given back fits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(std::string(reinterpret_cast<const char*>(data), size).c_str());
    setRomFileName(romBefore);
    setStateFileName(ramBefore);
    CommandLineResult result = parseCommandLine(text.c_str());
    const std::string rom = romFileName(), ram = stateFileName();

    Expected expectedRom = expectedOption(text, "rom:", romBefore);
    Expected expectedRam = expectedOption(text, "ram:", ramBefore);
    checkRule(rom == expectedRom.name, "the ROM name is the last /rom: value that fits");
    checkRule(ram == expectedRam.name, "the state name is the last /ram: value that fits");
    checkRule(result.romNameTooLong == expectedRom.tooLong,
              "the ROM flag tells that the last /rom: value was too long");
    checkRule(result.stateNameTooLong == expectedRam.tooLong,
              "the state flag tells that the last /ram: value was too long");

    checkName(text, rom.c_str(), romBefore, "rom:");
    checkName(text, ram.c_str(), ramBefore, "ram:");
    return 0;
}
