#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>

#include "frontend/text_case.h"
#include "hardware/machine_files.h"

namespace {

// Offers the value at text to the setter (which keeps the name as it is when the value is too
// long, and then tooLong is set); returns the position behind the value.
const char* takeValue(const char* text, bool (*setName)(std::string_view), bool& tooLong) {
    size_t length = std::strcspn(text, "/ \t\n\r");
    tooLong = !setName(std::string_view(text, length));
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
            text = takeValue(text + 4, setRomFileName, result.romNameTooLong);
        else if (startsWithIgnoringCase(text, "ram:"))
            text = takeValue(text + 4, setStateFileName, result.stateNameTooLong);
    }
    return result;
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
