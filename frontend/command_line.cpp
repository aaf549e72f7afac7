#include "frontend/command_line.h"

#include <cstring>

#include "hardware/machine_files.h"

namespace {

bool startsWithOption(const char* text, const char* option) {
    for (; *option; ++text, ++option) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != *option) return false;
    }
    return true;
}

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
        if (startsWithOption(text, "rom:"))
            text = takeValue(text + 4, romName, result.romNameTooLong, result.romNameTaken);
        else if (startsWithOption(text, "ram:"))
            text = takeValue(text + 4, stateName, result.stateNameTooLong, result.stateNameTaken);
    }
    return result;
}

CommandLineResult parseCommandLine(const char* text) {
    return parseCommandLineInto(text, romFileName(), stateFileName());
}
