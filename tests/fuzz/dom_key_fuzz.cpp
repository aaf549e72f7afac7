// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// pcKeyForDomKey (frontend/web/dom_keys.h) against the browser's key names, read here on their
// own: a single ASCII digit or letter (either case) types that digit or letter; a single " "
// types Space; the browsers' KeyboardEvent.key names the page knows ("Enter",
// "ArrowUp", "F1".."F12", the signs) type their keys; anything else types nothing. A key typed
// is one of the key map's PcKeys.
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/web/dom_keys.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool knownName(std::string_view key) {
    static constexpr std::string_view names[] = {
        "Enter",      "Backspace", "Escape", "Delete", "Tab", "Shift",   "Control",   "Alt",
        "Home",       "F1",        "F2",     "F3",     "F4",  "F5",      "F6",        "F7",
        "F8",         "F9",        "F10",    "F11",    "F12", "ArrowUp", "ArrowDown", "ArrowLeft",
        "ArrowRight", "+",         "-",      "*",      "/",   "^",       "=",         "(",
        ")",          ",",         ".",      " "};
    for (std::string_view name : names)
        if (name == key) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string key(reinterpret_cast<const char*>(data), size);
    std::optional<PcKey> typed = pcKeyForDomKey(key);
    const bool alphanumeric =
        key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || (key[0] >= 'a' && key[0] <= 'z') ||
                            (key[0] >= 'A' && key[0] <= 'Z'));
    checkRule(typed.has_value() == (alphanumeric || knownName(key)),
              "a key types something exactly when it is a letter, a digit or a known name");
    if (!typed) return 0;
    checkRule(static_cast<uint8_t>(*typed) < pcKeyCount, "a key types one of the map's PcKeys");
    if (alphanumeric) {
        const char c = key[0];
        const PcKey expected =
            c <= '9' ? static_cast<PcKey>(static_cast<uint8_t>(PcKey::Digit0) + (c - '0'))
                     : static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) +
                                          ((c >= 'a' ? c - 'a' : c - 'A')));
        checkRule(*typed == expected, "a letter or digit types itself, either case alike");
    }
    return 0;
}
