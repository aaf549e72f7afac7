#include "frontend/command_line.h"

#include <cstring>

#include "frontend/text_case.h"
#include "hardware/machine_files.h"

namespace {

// Takes the value at text into name when it fits (else sets tooLong and leaves name as it is);
// returns the position behind the value.
const char* takeValue(const char* text, char* name, bool& tooLong) {
    size_t length = std::strcspn(text, "/ \t\n\r");
    tooLong = length >= fileNameCapacity;
    if (!tooLong) {
        std::memcpy(name, text, length);
        name[length] = '\0';
    }
    return text + length;
}

}  // namespace

// A later option wins, so a too-long value counts only when no later one was taken.
CommandLineResult parseCommandLine(const char* text) {
    CommandLineResult result;
    if (!text) return result;
    while ((text = std::strchr(text, '/')) != nullptr) {
        ++text;
        if (startsWithIgnoringCase(text, "rom:"))
            text = takeValue(text + 4, romFileName(), result.romNameTooLong);
        else if (startsWithIgnoringCase(text, "ram:"))
            text = takeValue(text + 4, stateFileName(), result.stateNameTooLong);
    }
    return result;
}
