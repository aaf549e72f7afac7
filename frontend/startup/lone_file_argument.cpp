// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/lone_file_argument.h"

#include <cstring>

namespace {

constexpr size_t longestName = 259;  // the file calls' limit, less the closing NUL

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool loneFileArgument(const char* text, std::string& name) {
    if (!text || std::strchr(text, '/')) return false;
    const char* begin = text;
    while (isBlank(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && isBlank(end[-1])) --end;
    const bool quoted = begin < end && *begin == '"';
    if (quoted) {
        ++begin;
        const void* closing = std::memchr(begin, '"', static_cast<size_t>(end - begin));
        if (closing != end - 1) return false;  // no closing quote, or text behind it
        --end;
    }
    if (begin == end || static_cast<size_t>(end - begin) > longestName) return false;
    for (const char* c = begin; c < end; ++c) {
        // Blanks belong to a quoted name only; quotes and line breaks to none.
        if (*c == '"' || *c == '\n' || *c == '\r' || (isBlank(*c) && !quoted)) return false;
    }
    name.assign(begin, end);
    return true;
}
