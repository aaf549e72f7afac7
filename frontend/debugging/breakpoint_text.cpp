// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/debugging/breakpoint_text.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/symbols.h"

namespace {

// The cast matters: std::tolower is undefined for a negative char other than EOF.
std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Pads to four digits, which portWatch relies on when it cuts off the first two: port 0x1F gives
// "001F", then "1F".
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string named(uint16_t address) {
    const char* name = symbolAt(loadedSymbols, address);
    return hex4(address) + (name ? std::string(" ") + name : "");
}

// A whole decimal number of at most `largest`.
bool readNumber(const std::string& text, uint32_t largest, uint32_t& value) {
    // Ten digits are enough for 4294967295 and can't overflow the 64-bit result. Leading zeros
    // count towards the ten. On failure value is left as it was.
    if (text.empty() || text.size() > 10) return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + unsigned(c - '0');
    }
    if (result > largest) return false;
    value = uint32_t(result);
    return true;
}

bool memoryWatch(const std::vector<std::string>& words, std::string& done, std::string& error) {
    const bool write = lower(words[0]) == "write";
    // The search starts at index 1, so a dash in front is never the separator. "8000-80FF" splits
    // at 4 into "8000" and "80FF"; without a dash, substr takes the whole word and last stays
    // equal to first.
    const size_t dash = words[1].find('-', 1);
    uint16_t first = 0, last = 0;
    if (!parseAddress(loadedSymbols, words[1].substr(0, dash), first, error)) return false;
    last = first;
    if (dash != std::string::npos &&
        !parseAddress(loadedSymbols, words[1].substr(dash + 1), last, error))
        return false;
    if (!addMemoryWatch(first, last, write ? WatchKind::Write : WatchKind::Read, error))
        return false;
    done = std::string(write ? "write" : "read") + " watch on " + hex4(first) +
           (last != first ? std::string("-") + hex4(last) : "") + " set";
    return true;
}

bool portWatch(const std::vector<std::string>& words, std::string& done, std::string& error) {
    uint16_t port = 0;
    if (!parseAddress(loadedSymbols, words[1], port, error)) return false;
    // Checked before the cast to uint8_t, which would turn 0x123 into port 0x23.
    if (port > 0xFF) {
        error = "a port is 0 to FF";
        return false;
    }
    const bool out = lower(words[0]) == "out";
    addPortWatch(uint8_t(port), out ? WatchKind::Write : WatchKind::Read);
    done = std::string(out ? "OUT" : "IN") + " watch on port " + hex4(port).substr(2) + " set";
    return true;
}

bool executionBreakpoint(const std::vector<std::string>& words, std::string& done,
                         std::string& error) {
    uint16_t address = 0;
    if (!parseAddress(loadedSymbols, words[0], address, error)) return false;
    int page = -1;
    uint32_t count = 0;
    // An address and whole pairs make an odd number of words; an even number means an option lacks
    // its value.
    if (words.size() % 2 == 0) {
        error = "expected ADDRESS [page P] [count N]";
        return false;
    }
    // All options are read before any breakpoint is touched, so a bad one changes nothing. A
    // repeated option overrides the earlier one. Page -1 and count 0 stand for options not given.
    for (size_t k = 1; k + 1 < words.size(); k += 2) {
        const std::string what = lower(words[k]);
        uint32_t value = 0;
        if (what == "page" && readNumber(words[k + 1], 7, value)) page = int(value);
        else if (what == "count" && readNumber(words[k + 1], 0xFFFFFFFFu, value) && value > 0)
            count = value;
        else {
            error = "\"" + words[k] + " " + words[k + 1] +
                    "\": expected \"page P\" (0 to 7) or \"count N\" (1 or more)";
            return false;
        }
    }
    // A bare address works as a switch: if a breakpoint was removed the work is done, otherwise
    // one is added below. With options the removal is never tried.
    if (words.size() == 1 && removeExecutionBreakpoint(address)) {
        done = "breakpoint at " + named(address) + " removed";
        return true;
    }
    if (!addExecutionBreakpoint(address, page, count, error)) return false;
    done = "breakpoint at " + named(address) + " set";
    return true;
}

}  // namespace

// Splits the text at white space and lets the first word choose the handler. On success done holds
// the message; on failure it is left unchanged.
bool applyBreakpointText(const std::string& text, std::string& done, std::string& error) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    error.clear();
    if (words.empty()) {
        error = "no address given";
        return false;
    }
    const std::string keyword = lower(words[0]);
    // Only the word alone flips the interrupt breakpoint; with more words behind it, it is taken
    // as an address by executionBreakpoint.
    if (keyword == "interrupt" && words.size() == 1) {
        breakpoints.onInterrupt = !breakpoints.onInterrupt;
        done = std::string("interrupt breakpoint ") + (breakpoints.onInterrupt ? "set" : "removed");
        return true;
    }
    // These words are matched before any address is parsed, so a symbol with such a name can't be
    // used here as a breakpoint address. The handlers rely on there being exactly two words.
    if (keyword == "read" || keyword == "write" || keyword == "in" || keyword == "out") {
        if (words.size() != 2) {
            error = keyword == "read" || keyword == "write"
                        ? "expected \"" + keyword + " ADDRESS[-ADDRESS]\""
                        : "expected \"" + keyword + " PORT\"";
            return false;
        }
        return keyword == "read" || keyword == "write" ? memoryWatch(words, done, error)
                                                       : portWatch(words, done, error);
    }
    return executionBreakpoint(words, done, error);
}

// One line for each entry: execution breakpoints, memory watches, port watches, then the interrupt
// one. Watches are written in the form applyBreakpointText accepts, such as "write 8000-80FF".
std::string describeBreakpoints() {
    std::string text;
    for (const ExecutionBreakpoint& b : breakpoints.execution) {
        text += named(b.address);
        // Page and count appear only when they restrict the breakpoint: a negative page and a
        // count of 0 or 1 are left out.
        if (b.page >= 0) text += ", page " + std::to_string(b.page);
        if (b.count > 1) text += ", count " + std::to_string(b.count);
        text += "\n";
    }
    for (const MemoryWatch& w : breakpoints.memory)
        text += std::string(w.kind == WatchKind::Write ? "write " : "read ") + hex4(w.first) +
                (w.last != w.first ? std::string("-") + hex4(w.last) : "") + "\n";
    for (const PortWatch& w : breakpoints.ports)
        text += std::string(w.kind == WatchKind::Write ? "out " : "in ") + hex4(w.port).substr(2) +
                "\n";
    if (breakpoints.onInterrupt) text += "interrupt\n";
    // Drops the last newline; with nothing set the text is empty, and pop_back on an empty string
    // is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}
