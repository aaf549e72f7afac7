// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "debugger/symbols.h"

#include <cctype>

SymbolTable loadedSymbols;

namespace {

bool nameStart(char c) {
    // The cast matters where char is signed: the ctype functions are undefined for negative values
    // other than EOF, which bytes from 0x80 up would become.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '?' ||
           c == '@';
}

// "TEXT" in quotes, then the rest (built by appending: GCC 12 warns falsely on "x" + string).
std::string quoted(std::string_view text, const char* rest) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    out += rest;
    return out;
}

// Only the view's ends move; the result still points into the caller's text, which must outlive
// it. A carriage return counts as space, so lines ending in CR LF parse like the others.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is above every base in use, so the one comparison in parseNumber refuses both foreign
    // characters and digits too large for the base.
    return 99;
}

// A number in one of the forms of the file; false for anything else or a value past 0xFFFF.
bool parseNumber(std::string_view text, uint16_t& value) {
    // The first form that fits decides the base, so "0x10b" is hexadecimal although it ends in
    // "b". The "h" form must begin with a digit, which keeps a name such as "beach" from being
    // read as a number. The "b" form needs only 0 and 1 before its suffix: "101b" is 5, while
    // "12b" stays decimal and fails at the "b".
    unsigned base = 10;
    if (text.size() > 1 && text[0] == '$') base = 16, text.remove_prefix(1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        base = 16, text.remove_prefix(2);
    else if (text.size() > 1 && text[0] == '%') base = 2, text.remove_prefix(1);
    else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H') &&
             std::isdigit(static_cast<unsigned char>(text[0])))
        base = 16, text.remove_suffix(1);
    else if (text.size() > 1 && (text.back() == 'b' || text.back() == 'B') &&
             text.find_first_not_of("01", 0) == text.size() - 1)
        base = 2, text.remove_suffix(1);
    if (text.empty()) return false;
    uint32_t result = 0;
    for (char c : text) {
        int digit = digitValue(c);
        if (digit >= int(base)) return false;
        result = result * base + unsigned(digit);
        // Testing after each digit keeps the sum far inside 32 bits however long the text is.
        // `value` is written only on success, so callers can try another reading afterwards.
        if (result > 0xFFFF) return false;
    }
    value = uint16_t(result);
    return true;
}

bool validName(std::string_view name) {
    if (name.empty() || !nameStart(name[0])) return false;
    for (char c : name)
        if (!nameChar(c)) return false;
    return true;
}

// NAME = VALUE, NAME EQU VALUE, NAME: EQU VALUE; the name and the value, or an error.
bool splitLine(std::string_view line, std::string_view& name, std::string_view& value,
               std::string& error) {
    // The name ends at the first character that cannot belong to one, so "NAME=5" needs no spaces.
    // For "NAME: EQU 5" the rest is ": EQU 5", then "EQU 5" once the colon and spaces are gone,
    // and the value is "5".
    size_t end = 0;
    while (end < line.size() && nameChar(line[end])) ++end;
    name = line.substr(0, end);
    if (!validName(name)) {
        error = "no symbol name at the start of the line";
        return false;
    }
    std::string_view rest = line.substr(end);
    if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
    rest = trim(rest);
    if (!rest.empty() && rest[0] == '=') {
        value = trim(rest.substr(1));
    } else if (rest.size() > 3 && equalFolded(rest.substr(0, 3), "equ") &&
               std::isspace(static_cast<unsigned char>(rest[3]))) {
        value = trim(rest.substr(3));
    } else {
        error = "expected " + quoted(std::string(name) + " = VALUE", " or ") +
                quoted(std::string(name) + " EQU VALUE", "");
        return false;
    }
    // Only "NAME =" gets here with nothing after it: `rest` is already trimmed, so a bare "NAME
    // EQU" has failed the length test above.
    if (value.empty()) {
        error = "no value for " + std::string(name);
        return false;
    }
    return true;
}

}  // namespace

SymbolTable parseSymbols(std::string_view text, std::vector<std::string>& errors) {
    SymbolTable table;
    unsigned lineNumber = 0;
    // The second condition lets an empty text in for one pass, which then leaves by the break
    // below. Later passes end at a break as soon as no text is left.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        size_t comment = line.find(';');
        // The comment is cut before trimming, so a line holding only a comment counts as blank.
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        line = trim(line);
        if (line.empty()) {
            if (text.empty()) break;
            continue;
        }
        // pasmo --alocal lists its local labels under numbers of eight hex digits: no names.
        if (line.size() > 8 && line.find_first_not_of("0123456789ABCDEFabcdef") == 8 &&
            std::isspace(static_cast<unsigned char>(line[8])))
            continue;
        std::string_view name, valueText;
        std::string error;
        uint16_t value = 0;
        // A number is tried first, then a name among the lines accepted so far; a name defined
        // further down is therefore an error. The two readings cannot clash, since no valid name
        // begins with a digit, "$" or "%".
        if (splitLine(line, name, valueText, error)) {
            if (!parseNumber(valueText, value) && !findSymbol(table, valueText, value))
                error =
                    quoted(valueText, " is not a number from 0 to 0xFFFF nor a name defined above");
        }
        // A broken line is reported and parsing goes on, so one run collects the errors of the
        // whole text. Repeated names are all kept, and lookups return the first.
        if (!error.empty()) errors.push_back("line " + std::to_string(lineNumber) + ": " + error);
        else table.symbols.push_back({std::string(name), value});
        if (text.empty()) break;
    }
    return table;
}

// The exact pass must finish before the folded one starts. With "loop" defined before "Loop",
// asking for "Loop" gives the second symbol's value, while "LOOP" gives the first's.
bool findSymbol(const SymbolTable& table, std::string_view name, uint16_t& value) {
    for (const Symbol& symbol : table.symbols)
        if (symbol.name == name) {
            value = symbol.value;
            return true;
        }
    for (const Symbol& symbol : table.symbols)
        if (equalFolded(symbol.name, name)) {
            value = symbol.value;
            return true;
        }
    return false;
}

// The pointer refers to the string inside the table, so it must not be kept once the table is
// changed or destroyed.
const char* symbolAt(const SymbolTable& table, uint16_t value) {
    for (const Symbol& symbol : table.symbols)
        if (symbol.value == value) return symbol.name.c_str();
    return nullptr;
}

bool parseAddress(const SymbolTable& table, std::string_view text, uint16_t& value,
                  std::string& error) {
    text = trim(text);
    if (parseNumber(text, value) || findSymbol(table, text, value)) return true;
    // The first character picks the message: "1A2B" without its "h" is reported as a bad address,
    // "start" as an unknown symbol.
    if (text.empty()) error = "no address given";
    else if (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '$')
        error = quoted(text, " is not an address from 0 to 0xFFFF");
    else error = "no symbol " + quoted(text, " is loaded");
    return false;
}
