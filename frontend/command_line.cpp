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

// Takes the value at text into name when it fits; returns the position behind the value.
const char* takeValue(const char* text, char* name) {
    size_t length = std::strcspn(text, "/ \t\n\r");
    if (length < fileNameCapacity) {
        std::memcpy(name, text, length);
        name[length] = '\0';
    }
    return text + length;
}

}  // namespace

void parseCommandLine(const char* text) {
    if (!text) return;
    while ((text = std::strchr(text, '/')) != nullptr) {
        ++text;
        if (startsWithOption(text, "rom:"))
            text = takeValue(text + 4, romFileName());
        else if (startsWithOption(text, "ram:"))
            text = takeValue(text + 4, stateFileName());
    }
}
