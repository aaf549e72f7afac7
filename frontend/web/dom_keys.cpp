// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/web/dom_keys.h"

namespace {

// Turns the browser's text for a key into a PcKey: digits and letters by their distance from the
// first of their run, the rest by an exact, case-sensitive search through a table. No state is
// kept between calls.
struct NamedKey {
    std::string_view name;
    PcKey key;
};

constexpr NamedKey namedKeys[] = {
    {"Enter", PcKey::Enter},     {"Backspace", PcKey::Backspace},
    {"Escape", PcKey::Escape},   {"Delete", PcKey::Delete},
    {"Tab", PcKey::Tab},         {"Shift", PcKey::Shift},
    {"Control", PcKey::Control}, {"Alt", PcKey::Alt},
    {"Home", PcKey::Home},       {" ", PcKey::Space},
    {"F1", PcKey::F1},           {"F2", PcKey::F2},
    {"F3", PcKey::F3},           {"F4", PcKey::F4},
    {"F5", PcKey::F5},           {"F6", PcKey::F6},
    {"F7", PcKey::F7},           {"F8", PcKey::F8},
    {"F9", PcKey::F9},           {"F10", PcKey::F10},
    {"F11", PcKey::F11},         {"F12", PcKey::F12},
    {"ArrowUp", PcKey::Up},      {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},  {"ArrowRight", PcKey::Right},
    {"+", PcKey::Plus},          {"-", PcKey::Minus},
    {"*", PcKey::Asterisk},      {"/", PcKey::Slash},
    {"^", PcKey::Caret},         {"=", PcKey::Equals},
    {"(", PcKey::ParenLeft},     {")", PcKey::ParenRight},
    {",", PcKey::Comma},         {".", PcKey::Period},
};

}  // namespace

std::optional<PcKey> pcKeyForDomKey(std::string_view key) {
    if (key.size() == 1) {
        char c = key[0];
        // The sum relies on the digits having consecutive PcKey values: "7" gives Digit0 + 7.
        if (c >= '0' && c <= '9')
            return static_cast<PcKey>(static_cast<uint8_t>(PcKey::Digit0) + (c - '0'));
        // Upper and lower case share one PcKey: "c" becomes 'C' and gives A + 2, just as "C" does.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z')
            return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (c - 'A'));
    }
    // Single characters such as "+" or the blank fall through to here; an empty or unlisted text
    // ends as nullopt.
    for (const NamedKey& named : namedKeys)
        if (named.name == key) return named.key;
    return std::nullopt;
}
