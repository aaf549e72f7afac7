/*
 * Picks the /rom: and /ram: options out of an argument list, joins them with spaces and returns
 * what parseCommandLine makes of them; other arguments are passed over silently.
 */
#include "frontend/arguments.h"

#include <string>

namespace {

bool startsWithFolded(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        // Only `text` is folded, so prefixes must be lower case. A text shorter than the prefix
        // stops at its terminator, which matches no prefix character.
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}

}  // namespace

bool isFileOption(const char* argument) {
    return argument && (startsWithFolded(argument, "/rom:") || startsWithFolded(argument, "/ram:"));
}

CommandLineResult applyFileOptions(int count, const char* const* arguments) {
    std::string commandLine;
    for (int i = 0; i < count; ++i)
        if (isFileOption(arguments[i])) (commandLine += arguments[i]) += ' ';
    return parseCommandLine(commandLine.c_str());
}
