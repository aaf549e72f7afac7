// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/program_version.h"

#include <cstddef>

#include "frontend/text/text_case.h"

namespace {

// Walks the command line word by word in place, copying nothing, until one whole word is the
// version option or the text ends.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr char versionOption[] = "--version";

}  // namespace

bool commandLineAsksForVersion(const char* text) {
    if (!text) return false;
    while (*text) {
        while (isSeparator(*text)) ++text;
        const char* word = text;
        while (*text && !isSeparator(*text)) ++text;
        // The length is compared too, as the prefix test alone would accept "--versions"; minus 1
        // leaves out the NUL.
        if (static_cast<size_t>(text - word) == sizeof versionOption - 1 &&
            startsWithIgnoringCase(word, versionOption))
            return true;
    }
    return false;
}
