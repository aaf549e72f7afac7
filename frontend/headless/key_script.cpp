// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/headless/key_script.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "frontend/headless/picture_files.h"
#include "frontend/input/key_table.h"

namespace {

// Turns one line of a key script into a ScriptEvent. parseScriptLine splits the line into words,
// checks the closing "at T" first and then lets the keyword decide what may stand in between: key
// names go through findKey, file names through textBeforeTick. The event is appended only after
// its checks have passed, so a refused line leaves the list as it was and its reason in the error
// text. Nothing is kept from one line to the next.
std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text between the keyword and the line's last two words (" at T"), without the blanks
// around it. The line has at least four words.
std::string textBeforeTick(const std::string& line) {
    // Works on the raw line, not on the split words, so that blanks inside a file name survive:
    // "screenshot my  pic.png at 5" gives "my  pic.png" with both blanks.
    size_t at = 0;
    auto skip = [&](bool blanks) {
        while (at < line.size() && isBlank(line[at]) == blanks) ++at;
    };
    skip(true);
    skip(false);  // the keyword
    size_t end = line.size();
    // These loops test no lower bound for end; the four words the caller has counted are what
    // stops them.
    for (int word = 0; word < 2; ++word) {  // back over T and "at"
        while (isBlank(line[end - 1])) --end;
        while (!isBlank(line[end - 1])) --end;
    }
    while (isBlank(line[end - 1])) --end;
    skip(true);
    return line.substr(at, end - at);
}

// Takes words first up to but not including last, one blank apart, so a key name matches however
// widely its words are spaced.
std::string joined(const std::vector<std::string>& words, size_t first, size_t last) {
    std::string text;
    for (size_t i = first; i < last; ++i) text += (i > first ? " " : "") + words[i];
    return text;
}

bool findKey(const std::string& name, uint8_t& index, std::string& error) {
    if (lower(name).rfind("code:", 0) == 0) {
        uint32_t code = 0;
        // The range is tested before the cast to uint8_t, which would turn 300 into 44 and find
        // another key.
        if (!parseCount(name.substr(5), code) || code > 255) {
            error = "bad key code \"" + name + "\"";
            return false;
        }
        index = findKeyByCode(uint8_t(code));
        if (index == keyCount) error = "no key of the picture has code " + std::to_string(code);
    } else {
        index = findKeyByName(name.c_str());
        if (index == keyCount) error = "unknown key \"" + name + "\"";
    }
    return index != keyCount;
}

}  // namespace

// from_chars takes neither a sign nor a blank for an unsigned type.
bool parseCount(const std::string& text, uint32_t& value) {
    const char* end = text.data() + text.size();
    uint32_t parsed = 0;
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    // Empty text or a number past 32 bits sets ec; "12x" parses as 12 but leaves ptr on the x,
    // short of end.
    if (ec != std::errc() || ptr != end) return false;
    value = parsed;
    return true;
}

bool parseScriptLine(const std::string& line, std::vector<ScriptEvent>& events,
                     std::string& error) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    if (words.empty() || words[0][0] == '#') return true;
    if (line.find('\0') != std::string::npos) {  // no key or file name holds one
        error = "the line holds a NUL byte";
        return false;
    }

    const std::string keyword = lower(words[0]);
    const size_t n = words.size();
    ScriptEvent event{EventKind::Release, 0, keyCount, {}};
    // The count of words is tested first, so words[n - 2] exists. The last test also fills
    // event.tick, which the rewind checks below use.
    if (n < 3 || lower(words[n - 2]) != "at" || !parseCount(words[n - 1], event.tick)) {
        error = "expected \"" + words[0] + " ... at TICK\" with a tick number: \"" + line + "\"";
        return false;
    }
    if (keyword == "press") {
        if (n < 4) {
            error = "press needs a key: \"" + line + "\"";
            return false;
        }
        event.kind = EventKind::Press;
        if (!findKey(joined(words, 1, n - 2), event.keyIndex, error)) return false;
    } else if (keyword == "release" || keyword == "stop") {
        if (n != 3) {
            error = keyword + " takes nothing but its tick: \"" + line + "\"";
            return false;
        }
        event.kind = keyword == "stop" ? EventKind::Stop : EventKind::Release;
    } else if (keyword == "screenshot") {
        event.kind = EventKind::Screenshot;
        // Only with four words is textBeforeTick allowed to run; with fewer, the next test fails
        // on n before it looks at the file.
        if (n >= 4) event.file = textBeforeTick(line);
        if (n < 4 || pictureFormatOf(event.file.c_str()) == PictureFormat::None) {
            error = "screenshot needs a file name ending in .png or .pbm: \"" + line + "\"";
            return false;
        }
    } else if (keyword == "save-state" || keyword == "load-state") {
        event.kind = keyword == "save-state" ? EventKind::SaveState : EventKind::LoadState;
        if (n < 4) {
            error = keyword + " needs a file name: \"" + line + "\"";
            return false;
        }
        event.file = textBeforeTick(line);
    } else if (keyword == "rewind") {
        event.kind = EventKind::Rewind;
        // The order counts: N is known to be at most T before T - N is formed, as the unsigned
        // difference would wrap. "rewind 20 at 45" passes with 25, "rewind 20 at 42" fails with
        // 22, and "rewind 45 at 45" fails because 0 is below 5.
        if (n != 4 || !parseCount(words[1], event.ticks) || event.ticks == 0 ||
            event.ticks > maxRewindTicks || event.ticks > event.tick ||
            (event.tick - event.ticks) % 5 != 0 || event.tick - event.ticks < 5) {
            error =
                "rewind needs a tick count N, 1 to 1200, with T - N a multiple of 5 and at "
                "least 5: \"" +
                line + "\"";
            return false;
        }
    } else {
        error = "unknown event \"" + words[0] +
                "\" (press, release, screenshot, stop, save-state, load-state or rewind)";
        return false;
    }
    events.push_back(event);
    return true;
}
