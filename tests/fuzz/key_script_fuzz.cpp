// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// parseScriptLine (frontend/headless/key_script.h) against the script syntax, read here on its
// own from the words of the line: a blank or "#" line gives nothing; every other line is
// KEYWORD ... at TICK, TICK a decimal number that fits 32 bits, with "press KEY" (a key's
// name or label in any case, or code:N of a key in the picture), "release", "stop" (nothing
// else) or "screenshot FILE" (ending in .png or .pbm, kept as written between the keyword and
// " at T"); no key or file name holds a NUL byte, so a line that holds one is rejected. A line is
// accepted exactly when it keeps that syntax; then one event is added, which written back as a line
// parses to the same event; else nothing is added and the error says why.
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/headless/key_script.h"
#include "frontend/input/key_table.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The text from the start of the second word to the end of the third word from the end (the
// operand of "KEYWORD ... at T", blanks inside it kept as written). The line has four words.
std::string operandAsWritten(const std::string& line) {
    std::vector<std::pair<size_t, size_t>> spans;  // each word's first and one-past-last byte
    for (size_t i = 0; i < line.size();) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        spans.emplace_back(start, i);
    }
    const size_t first = spans[1].first, last = spans[spans.size() - 3].second;
    return line.substr(first, last - first);
}

std::string joined(const std::vector<std::string>& words, size_t first, size_t last) {
    std::string text;
    for (size_t i = first; i < last; ++i) text += (i > first ? " " : "") + words[i];
    return text;
}

bool keyMatches(const KeyRect& key, const std::string& name) {
    std::string wanted = lowered(name);
    return wanted == lowered(key.name) || wanted == lowered(key.label);
}

bool keyExists(const std::string& name) {
    uint64_t code = 0;
    bool byCode = lowered(name).rfind("code:", 0) == 0;
    for (const KeyRect& key : keyRects) {
        if (byCode ? readNumber(name.substr(5), 255, code) && key.code == code
                   : keyMatches(key, name))
            return true;
    }
    return false;
}

bool isPictureName(const std::string& file) {
    std::string end = file.size() > 4 ? lowered(file.substr(file.size() - 4)) : "";
    return end == ".png" || end == ".pbm";
}

// The syntax on its own: whether the line is accepted, and whether it gives an event.
bool accepted(const std::string& line, const std::vector<std::string>& words) {
    if (line.find('\0') != std::string::npos) return false;
    const size_t n = words.size();
    uint64_t tick = 0;
    if (n < 3 || lowered(words[n - 2]) != "at" || !readNumber(words[n - 1], UINT32_MAX, tick))
        return false;
    const std::string keyword = lowered(words[0]);
    if (keyword == "press") return n >= 4 && keyExists(joined(words, 1, n - 2));
    if (keyword == "release" || keyword == "stop") return n == 3;
    if (keyword == "screenshot") return n >= 4 && isPictureName(operandAsWritten(line));
    if (keyword == "save-state" || keyword == "load-state") return n >= 4;
    uint64_t back = 0;
    if (keyword == "rewind")
        return n == 4 && readNumber(words[1], 1200, back) && back > 0 && back <= tick &&
               (tick - back) % 5 == 0 && tick - back >= 5;
    return false;
}

bool sameEvent(const ScriptEvent& a, const ScriptEvent& b) {
    return a.kind == b.kind && a.tick == b.tick && a.keyIndex == b.keyIndex && a.file == b.file &&
           a.ticks == b.ticks;
}

std::string writtenBack(const ScriptEvent& event) {
    const std::string at = " at " + std::to_string(event.tick);
    switch (event.kind) {
    case EventKind::Press: return std::string("press ") + keyRects[event.keyIndex].name + at;
    case EventKind::Release: return "release" + at;
    case EventKind::Screenshot: return "screenshot " + event.file + at;
    case EventKind::Stop: return "stop" + at;
    case EventKind::SaveState: return "save-state " + event.file + at;
    case EventKind::LoadState: return "load-state " + event.file + at;
    case EventKind::Rewind: return "rewind " + std::to_string(event.ticks) + at;
    }
    return "";
}

void checkEvent(const std::string& line, const std::vector<std::string>& words,
                const ScriptEvent& event) {
    const size_t n = words.size();
    uint64_t tick = 0;
    readNumber(words[n - 1], UINT32_MAX, tick);
    checkRule(event.tick == tick, "the tick is the number after \"at\"");
    const std::string keyword = lowered(words[0]);
    const std::string operand = joined(words, 1, n - 2);
    if (keyword == "press") {
        checkRule(event.kind == EventKind::Press, "press gives a press");
        checkRule(event.keyIndex < keyCount, "a press names a key of the picture");
        uint64_t code = 0;
        if (lowered(operand).rfind("code:", 0) == 0) {
            readNumber(operand.substr(5), 255, code);
            checkRule(keyRects[event.keyIndex].code == code, "code:N presses a key with code N");
        } else {
            checkRule(keyMatches(keyRects[event.keyIndex], operand),
                      "a press presses the key of that name or label");
        }
    } else {
        checkRule(event.keyIndex == keyCount, "only a press names a key");
        if (keyword == "screenshot") {
            checkRule(event.kind == EventKind::Screenshot, "screenshot gives a screenshot");
            checkRule(event.file == operandAsWritten(line),
                      "the picture's file is the text before \"at\", as written");
        } else if (keyword == "save-state" || keyword == "load-state") {
            checkRule(event.kind ==
                          (keyword == "save-state" ? EventKind::SaveState : EventKind::LoadState),
                      "save-state and load-state give their own events");
            checkRule(event.file == operandAsWritten(line),
                      "the state's file is the text before \"at\", as written");
        } else if (keyword == "rewind") {
            checkRule(event.kind == EventKind::Rewind && event.ticks > 0,
                      "rewind gives a rewind by its count");
        } else {
            checkRule(event.kind == (keyword == "stop" ? EventKind::Stop : EventKind::Release),
                      "release and stop give their own events");
        }
    }
    if (event.kind != EventKind::Screenshot && event.kind != EventKind::SaveState &&
        event.kind != EventKind::LoadState)
        checkRule(event.file.empty(), "only a picture or a state has a file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const ScriptEvent earlier{EventKind::Screenshot, 7, keyCount, "earlier.png"};
    std::vector<ScriptEvent> events{earlier};
    std::string error;
    const bool ok = parseScriptLine(line, events, error);
    checkRule(!events.empty() && sameEvent(events[0], earlier), "earlier events are kept");

    const std::vector<std::string> words = wordsOf(line);
    if (words.empty() || words[0][0] == '#') {
        checkRule(ok && events.size() == 1, "a blank or comment line is taken and gives nothing");
        return 0;
    }
    checkRule(ok == accepted(line, words), "a line is accepted exactly when it keeps the syntax");
    if (!ok) {
        checkRule(events.size() == 1, "a rejected line adds no event");
        checkRule(!error.empty(), "a rejected line says why");
        return 0;
    }
    checkRule(events.size() == 2, "an accepted line adds one event");
    checkEvent(line, words, events[1]);

    std::vector<ScriptEvent> again;
    std::string againError;
    checkRule(parseScriptLine(writtenBack(events[1]), again, againError) && again.size() == 1 &&
                  sameEvent(again[0], events[1]),
              "an event written back as a line parses to the same event");
    return 0;
}
