/*
 * Looks through a command line, split at white space, for the word --version in any letter case.
 */
#include "frontend/program_version.h"

#include <cstddef>

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only word is folded, so expected must be lower case. "--ver" fails because expected[5] is 's',
// "--versions" because expected[9] is the terminator.
bool wordIs(const char* word, size_t length, const char* expected) {
    size_t i = 0;
    for (; i < length; ++i)
        if (expected[i] == '\0' || lowerCase(word[i]) != expected[i]) return false;
    return expected[i] == '\0';
}

}  // namespace

bool commandLineAsksForVersion(const char* text) {
    if (!text) return false;
    while (*text) {
        while (isSeparator(*text)) ++text;
        const char* word = text;
        while (*text && !isSeparator(*text)) ++text;
        const size_t length = static_cast<size_t>(text - word);
        if (length && wordIs(word, length, "--version")) return true;
    }
    return false;
}
