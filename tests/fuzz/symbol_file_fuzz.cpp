// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// parseSymbols (debugger/symbols.h) against the symbol-file rules, read here on their own: the
// text is split at "\n"; a line's comment (from ";") and its blanks at both ends are dropped;
// what is left empty, or a pasmo local label (eight hex digits, then a blank), is skipped;
// every other line gives exactly one symbol or one error, the errors named "line N: " with N
// the line's own number, in order. A symbol's name is a name (a letter, "_" or "." first) and
// its value fits 16 bits; every symbol written back as "NAME = VALUE" reads back the same, and
// a name looks up the first value defined for it.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/symbols.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string_view trimmed(std::string_view line) {
    const size_t comment = line.find(';');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    return line;
}

bool pasmoLocal(std::string_view line) {
    if (line.size() <= 8 || !std::isspace(static_cast<unsigned char>(line[8]))) return false;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    const SymbolTable table = parseSymbols(text, errors);

    std::vector<unsigned> counted;  // the numbers of the lines that must give something
    unsigned number = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        std::string_view line = trimmed(std::string_view(text).substr(start, end - start));
        if (!line.empty() && !pasmoLocal(line)) counted.push_back(number);
        start = end + 1;
    }
    checkRule(table.symbols.size() + errors.size() == counted.size(),
              "every line that is not blank, a comment or a pasmo local label gives one symbol "
              "or one error");
    size_t nextCounted = 0;
    for (const std::string& error : errors) {
        checkRule(error.rfind("line ", 0) == 0, "an error starts with its line");
        const unsigned line = unsigned(std::strtoul(error.c_str() + 5, nullptr, 10));
        while (nextCounted < counted.size() && counted[nextCounted] < line) ++nextCounted;
        checkRule(nextCounted < counted.size() && counted[nextCounted] == line,
                  "an error names a line that holds something, in order");
        ++nextCounted;
        checkRule(error.find(": ") != std::string::npos && error.size() > error.find(": ") + 2,
                  "an error says what is wrong");
    }
    for (const Symbol& symbol : table.symbols) {
        const char first = symbol.name.empty() ? '\0' : symbol.name[0];
        checkRule(std::isalpha(static_cast<unsigned char>(first)) || first == '_' || first == '.',
                  "a symbol's name starts with a letter, _ or .");
        std::vector<std::string> again;
        const SymbolTable back =
            parseSymbols(symbol.name + " = " + std::to_string(symbol.value) + "\n", again);
        checkRule(again.empty() && back.symbols.size() == 1 &&
                      back.symbols[0].name == symbol.name && back.symbols[0].value == symbol.value,
                  "a symbol written back reads back the same");
        uint16_t value = 0;
        checkRule(findSymbol(table, symbol.name, value), "every name is found");
    }
    return 0;
}
