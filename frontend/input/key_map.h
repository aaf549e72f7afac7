// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The PC keyboard: which calculator key each PC key presses. A host translates its own key
// codes (GDK key values, Windows virtual keys) into PcKey, the keypad's digits, operators and
// Enter into the same PcKeys as the main block's, and both cases of a letter into the letter;
// it then presses and releases keyIndexForPcKey's key as a mouse press and release would.
//
// The choices beyond the obvious ones:
// - A letter presses the key that carries it as its alpha label (A is LOG, Z the decimal
//   point), as do "=" (STO>) and Space ((-)): the user types ALPHA first, as on the calculator.
//   These entries are derived from the key table's alpha labels.
// - Tab is 2nd and Alt is ALPHA. Shift presses nothing: most layouts need it to type + * ( ) ^
//   and capitals, and a Shift that pressed 2nd would turn each of them into its second
//   function (Shift and + would give MEM). Control presses nothing either: it belongs to the
//   program's shortcuts (Ctrl+Q).
// - Backspace is DEL, Delete is CLEAR, Escape is EXIT, F6 is MORE (beside the menu keys
//   F1-F5), F12 and Home are ON.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/input/key_table.h"

enum class PcKey : uint8_t {
    Enter,
    Backspace,
    Escape,
    Delete,
    Tab,
    Shift,
    Control,
    Alt,
    Home,
    Space,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Up,
    Down,
    Left,
    Right,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Plus,
    Minus,
    Asterisk,
    Slash,
    Caret,
    Equals,
    ParenLeft,
    ParenRight,
    Comma,
    Period,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};
inline constexpr uint8_t pcKeyCount = static_cast<uint8_t>(PcKey::Z) + 1;

struct PcKeyBinding {
    PcKey pcKey;
    uint8_t keyIndex;    // into keyRects
    const char* pcText;  // the PC key as the keyboard help names it
    bool viaAlpha;       // chosen by the calculator key's alpha label
};

namespace keyMapParts {

constexpr bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The index of the key of this name (keyRects' name, any case), or keyCount.
constexpr uint8_t keyNamed(std::string_view name) {
    for (uint8_t i = 0; i < keyCount; ++i)
        if (sameName(keyRects[i].name, name)) return i;
    return keyCount;
}

struct NamedBinding {
    PcKey pcKey;
    const char* keyName;
    const char* pcText;
};

// In the order of the keyboard help.
inline constexpr NamedBinding namedBindings[] = {
    {PcKey::F1, "F1", "F1"},
    {PcKey::F2, "F2", "F2"},
    {PcKey::F3, "F3", "F3"},
    {PcKey::F4, "F4", "F4"},
    {PcKey::F5, "F5", "F5"},
    {PcKey::F6, "MORE", "F6"},
    {PcKey::Enter, "ENTER", "Enter"},
    {PcKey::Up, "up", "Up"},
    {PcKey::Down, "down", "Down"},
    {PcKey::Left, "left", "Left"},
    {PcKey::Right, "right", "Right"},
    {PcKey::Digit0, "0", "0"},
    {PcKey::Digit1, "1", "1"},
    {PcKey::Digit2, "2", "2"},
    {PcKey::Digit3, "3", "3"},
    {PcKey::Digit4, "4", "4"},
    {PcKey::Digit5, "5", "5"},
    {PcKey::Digit6, "6", "6"},
    {PcKey::Digit7, "7", "7"},
    {PcKey::Digit8, "8", "8"},
    {PcKey::Digit9, "9", "9"},
    {PcKey::Plus, "+", "+"},
    {PcKey::Minus, "-", "-"},
    {PcKey::Asterisk, "*", "*"},
    {PcKey::Slash, "/", "/"},
    {PcKey::Caret, "^", "^"},
    {PcKey::ParenLeft, "(", "("},
    {PcKey::ParenRight, ")", ")"},
    {PcKey::Comma, ",", ","},
    {PcKey::Period, ".", "."},
    {PcKey::Backspace, "DEL", "Backspace"},
    {PcKey::Escape, "EXIT", "Esc"},
    {PcKey::Delete, "CLEAR", "Delete"},
    {PcKey::Tab, "2nd", "Tab"},
    {PcKey::Alt, "ALPHA", "Alt"},
    {PcKey::F12, "ON", "F12"},
    {PcKey::Home, "ON", "Home"},
};
inline constexpr size_t namedCount = std::size(namedBindings);

// The PC key that types a key's alpha label, with its help text: false when there is none.
constexpr bool pcKeyForAlpha(std::string_view alpha, PcKey& pcKey, const char*& pcText) {
    if (alpha.size() == 1 && alpha[0] >= 'A' && alpha[0] <= 'Z') {
        pcKey = static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (alpha[0] - 'A'));
        pcText = alpha.data();
        return true;
    }
    if (alpha == "=") {
        pcKey = PcKey::Equals;
        pcText = "=";
        return true;
    }
    if (alpha == "space sign") {
        pcKey = PcKey::Space;
        pcText = "Space";
        return true;
    }
    return false;
}

constexpr size_t alphaCount() {
    size_t count = 0;
    PcKey pcKey{};
    const char* pcText = nullptr;
    for (const KeyRect& key : keyRects) count += pcKeyForAlpha(key.alpha, pcKey, pcText);
    return count;
}

template <size_t Count>
constexpr std::array<PcKeyBinding, Count> makeBindings() {
    std::array<PcKeyBinding, Count> bindings{};
    size_t at = 0;
    for (const NamedBinding& named : namedBindings)
        bindings[at++] = {named.pcKey, keyNamed(named.keyName), named.pcText, false};
    // The letters first, then the signs, so that the help shows the letters in one row.
    for (const bool letters : {true, false}) {
        for (uint8_t i = 0; i < keyCount; ++i) {
            PcKey pcKey{};
            const char* pcText = nullptr;
            if (pcKeyForAlpha(keyRects[i].alpha, pcKey, pcText) && (pcKey >= PcKey::A) == letters)
                bindings[at++] = {pcKey, i, pcText, true};
        }
    }
    return bindings;
}

}  // namespace keyMapParts

// Every PC key that presses a calculator key, in the order of the keyboard help: the named
// choices, then those derived from the alpha labels (the letters, then "=" and Space).
inline constexpr auto pcKeyBindings =
    keyMapParts::makeBindings<keyMapParts::namedCount + keyMapParts::alphaCount()>();

namespace keyMapParts {

// Each entry names a key of the table (a misspelt name stops the build) and no PC key twice.
constexpr bool bindingsValid() {
    for (size_t i = 0; i < pcKeyBindings.size(); ++i) {
        if (pcKeyBindings[i].keyIndex >= keyCount) return false;
        for (size_t j = 0; j < i; ++j)
            if (pcKeyBindings[j].pcKey == pcKeyBindings[i].pcKey) return false;
    }
    return true;
}
static_assert(bindingsValid());

constexpr std::array<uint8_t, pcKeyCount> makeLookup() {
    std::array<uint8_t, pcKeyCount> lookup{};
    for (uint8_t& index : lookup) index = keyCount;
    for (const PcKeyBinding& binding : pcKeyBindings)
        lookup[static_cast<uint8_t>(binding.pcKey)] = binding.keyIndex;
    return lookup;
}
inline constexpr auto lookup = makeLookup();

}  // namespace keyMapParts

// The calculator key (index into keyRects) that the PC key presses, or keyCount for none.
constexpr uint8_t keyIndexForPcKey(PcKey pcKey) {
    const auto at = static_cast<uint8_t>(pcKey);
    return at < pcKeyCount ? keyMapParts::lookup[at] : keyCount;
}

// The keyboard help as rows of the PC keys and the calculator keys they press, in table order.
// Neighbouring entries that press the key of their own name are gathered in one row, as are
// the letters and the PC keys of one calculator key; runs of numbered keys are shortened
// ("F1..F5", "0..9", "A..Z").
struct KeyMapRow {
    std::string pcKeys;
    std::string calculatorKeys;
};
std::vector<KeyMapRow> keyMapRows();

// The same rows as text lines: the PC keys padded to one column, then the calculator keys.
std::vector<std::string> keyMapLines();
