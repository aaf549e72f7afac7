// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The web page's keyboard: a browser's KeyboardEvent.key reaches the portable key map as the
// window programs' keys do, every PcKey has a browser key, and keys the map does not know (dead
// keys, "Unidentified", an empty key) press nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontend/input/key_map.h"
#include "frontend/web/dom_keys.h"

namespace {

// The calculator key the browser key presses, by the key table's name ("" for none).
std::string calculatorKey(const char* domKey) {
    std::optional<PcKey> pcKey = pcKeyForDomKey(domKey);
    if (!pcKey) return "(unknown)";
    uint8_t index = keyIndexForPcKey(*pcKey);
    return index < keyCount ? keyRects[index].name : "";
}

TEST(DomKeys, BrowserKeysPressTheKeysOfTheKeyMap) {
    const struct {
        const char* domKey;
        const char* calculatorKey;
    } cases[] = {
        {"Enter", "ENTER"},
        {"ArrowUp", "up"},
        {"ArrowLeft", "left"},
        {"Backspace", "DEL"},
        {"Escape", "EXIT"},
        {"Delete", "CLEAR"},
        {"Tab", "2nd"},
        {"Alt", "ALPHA"},
        {"F1", "F1"},
        {"F6", "MORE"},
        {"F12", "ON"},
        {"Home", "ON"},
        {"0", "0"},
        {"9", "9"},
        {"+", "+"},
        {"(", "("},
        {"^", "^"},
        {".", "."},
        {"a", "LOG"},
        {"A", "LOG"},
        {"z", "."},
        {"=", "STO>"},
        {" ", "(-)"},
        {"Shift", ""},
        {"Control", ""},
        {"F9", ""},
        {"Dead", "(unknown)"},
        {"", "(unknown)"},
        {"Unidentified", "(unknown)"},
        {"ä", "(unknown)"},
        {"Enter ", "(unknown)"},
    };
    for (const auto& c : cases) EXPECT_EQ(calculatorKey(c.domKey), c.calculatorKey) << c.domKey;
}

TEST(DomKeys, EveryPcKeyHasABrowserKey) {
    std::set<PcKey> reached;
    const char* named[] = {"Enter",     "Backspace",  "Escape", "Delete", "Tab",     "Shift",
                           "Control",   "Alt",        "Home",   " ",      "ArrowUp", "ArrowDown",
                           "ArrowLeft", "ArrowRight", "+",      "-",      "*",       "/",
                           "^",         "=",          "(",      ")",      ",",       "."};
    for (const char* key : named) reached.insert(*pcKeyForDomKey(key));
    for (const char* key :
         {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"})
        reached.insert(*pcKeyForDomKey(key));
    for (char c = '0'; c <= '9'; ++c) reached.insert(*pcKeyForDomKey(std::string(1, c)));
    for (char c = 'a'; c <= 'z'; ++c) reached.insert(*pcKeyForDomKey(std::string(1, c)));
    EXPECT_EQ(reached.size(), size_t{pcKeyCount});
}

}  // namespace
