#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>

#include "frontend/text_case.h"
#include "hardware/machine_files.h"

namespace {

// Takes the value at text into name when it fits (else sets tooLong and leaves name as it is);
// returns the position behind the value.
const char* takeValue(const char* text, char* name, bool& tooLong, bool& taken) {
    size_t length = std::strcspn(text, "/ \t\n\r");
    tooLong = length >= fileNameCapacity;
    if (!tooLong) {
        std::memcpy(name, text, length);
        name[length] = '\0';
        taken = true;
    }
    return text + length;
}

}  // namespace

// A later option wins, so a too-long value counts only when no later one was taken.
CommandLineResult parseCommandLineInto(const char* text, char* romName, char* stateName) {
    CommandLineResult result;
    if (!text) return result;
    while ((text = std::strchr(text, '/')) != nullptr) {
        ++text;
        if (startsWithIgnoringCase(text, "rom:"))
            text = takeValue(text + 4, romName, result.romNameTooLong, result.romNameTaken);
        else if (startsWithIgnoringCase(text, "ram:"))
            text = takeValue(text + 4, stateName, result.stateNameTooLong, result.stateNameTaken);
    }
    return result;
}

CommandLineResult parseCommandLine(const char* text) {
    return parseCommandLineInto(text, romFileName(), stateFileName());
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
