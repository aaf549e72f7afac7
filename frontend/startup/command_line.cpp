// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/command_line.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "frontend/text/text_case.h"
#include "hardware/machine_files.h"

namespace {

// Where a value goes: through the program's own setter (which keeps the 260-character rule
// and leaves the name as it is when it refuses), or into a caller's buffer of fileNameCapacity
// bytes by the same rule.
struct NameTarget {
    bool (*setName)(std::string_view);
    char* buffer;
};

bool storeName(const NameTarget& target, std::string_view value) {
    if (target.setName) return target.setName(value);
    if (value.size() >= fileNameCapacity) return false;
    std::memcpy(target.buffer, value.data(), value.size());
    target.buffer[value.size()] = '\0';
    return true;
}

// Offers the value at text to the target; tooLong when it was refused, taken when stored.
// Returns the position behind the value.
const char* takeValue(const char* text, const NameTarget& target, bool& tooLong, bool& taken) {
    size_t length = std::strcspn(text, "/ \t\n\r");
    tooLong = !storeName(target, std::string_view(text, length));
    if (!tooLong) taken = true;
    return text + length;
}

}  // namespace

// A later option wins, so a too-long value counts only when no later one was taken.
static CommandLineResult parseNames(const char* text, const NameTarget& rom,
                                    const NameTarget& state) {
    CommandLineResult result;
    if (!text) return result;
    while ((text = std::strchr(text, '/')) != nullptr) {
        ++text;
        if (startsWithIgnoringCase(text, "rom:"))
            text = takeValue(text + 4, rom, result.romNameTooLong, result.romNameTaken);
        else if (startsWithIgnoringCase(text, "ram:"))
            text = takeValue(text + 4, state, result.stateNameTooLong, result.stateNameTaken);
    }
    return result;
}

CommandLineResult parseCommandLineInto(const char* text, char* romName, char* stateName) {
    return parseNames(text, {nullptr, romName}, {nullptr, stateName});
}

CommandLineResult parseCommandLine(const char* text) {
    return parseNames(text, {setRomFileName, nullptr}, {setStateFileName, nullptr});
}

// Each name has fewer than fileNameCapacity characters, so both paragraphs fit.
bool formatNameTooLongNotice(const CommandLineResult& result,
                             char (&text)[nameTooLongNoticeCapacity]) {
    const unsigned limit = unsigned(fileNameCapacity);
    int length = 0;
    text[0] = '\0';
    if (result.romNameTooLong)
        length = std::snprintf(text, sizeof text,
                               "The ROM file name given with /rom: is too long (%u characters or "
                               "more). The ROM image is read from %s instead.",
                               limit, romFileName());
    if (result.stateNameTooLong)
        length += std::snprintf(text + length, sizeof text - size_t(length),
                                "%sThe state file name given with /ram: is too long (%u "
                                "characters or more). The calculator state is read from and "
                                "saved to %s instead.",
                                length ? "\n\n" : "", limit, stateFileName());
    return length > 0;
}
