// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/input/key_map.h"

#include <algorithm>
#include <cctype>

namespace {

// How the help shows a calculator key: its label, or its name where the label describes a
// sign ("multiply sign" is "*").
std::string calculatorKeyText(uint8_t index) {
    const std::string_view label = keyRects[index].label;
    const std::string_view sign = " sign";
    // The strict comparison leaves some text before the suffix. "minus sign" gives the name "-",
    // while "up arrow" keeps its label.
    if (label.size() > sign.size() && label.substr(label.size() - sign.size()) == sign)
        return keyRects[index].name;
    return std::string(label);
}

// The kind decides which neighbours share a row: SameName and Letters entries join any neighbour
// of their kind, Single entries only one with the same keyIndex.
enum class RowKind { Single, SameName, Letters };

RowKind kindOf(const PcKeyBinding& binding) {
    const std::string_view text = binding.pcText;
    // "=" and "Space" also come from alpha labels but are no single capital, so each stays out of
    // the letters' row.
    if (binding.viaAlpha)
        return text.size() == 1 && std::isupper(static_cast<unsigned char>(text[0]))
                   ? RowKind::Letters
                   : RowKind::Single;
    // Case is ignored, so "Enter" matches "ENTER", but "Up" does not match "up arrow" and gets a
    // row of its own.
    return keyMapParts::sameName(text, calculatorKeyText(binding.keyIndex)) ? RowKind::SameName
                                                                            : RowKind::Single;
}

// A token's text split into a prefix and a trailing number ("F12" is "F" and 12), or a single
// capital letter as its own number ("C" is "" and 'C'); false when the token is neither.
bool numberedToken(const std::string& token, std::string& prefix, long& number) {
    if (token.size() == 1 && std::isupper(static_cast<unsigned char>(token[0]))) {
        prefix.clear();
        number = token[0];
        return true;
    }
    size_t digits = token.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(token[digits - 1]))) --digits;
    // Refuses tokens without a trailing number, such as "Enter"; the limit of three digits also
    // keeps std::stol within range.
    if (digits == token.size() || token.size() - digits > 3) return false;
    prefix = token.substr(0, digits);
    number = std::stol(token.substr(digits));
    return true;
}

// The tokens joined by blanks, runs of three or more numbered tokens in steps of one shortened
// to "first..last".
std::string joinShortened(const std::vector<std::string>& tokens) {
    std::string out;
    for (size_t i = 0; i < tokens.size();) {
        size_t end = i + 1;
        std::string prefix, nextPrefix;
        long number = 0, nextNumber = 0;
        if (numberedToken(tokens[i], prefix, number)) {
            // Each token is compared with the start of the run: from "F1", the token two places on
            // must be "F3".
            while (end < tokens.size() && numberedToken(tokens[end], nextPrefix, nextNumber) &&
                   nextPrefix == prefix && nextNumber == number + static_cast<long>(end - i))
                ++end;
        }
        if (!out.empty()) out += ' ';
        if (end - i >= 3) {
            out += tokens[i] + ".." + tokens[end - 1];
        } else {
            // A run of two is not shortened. Going back to one token leaves the second for the
            // next pass instead of losing it.
            end = i + 1;
            out += tokens[i];
        }
        i = end;
    }
    return out;
}

}  // namespace

std::vector<KeyMapRow> keyMapRows() {
    struct Gathered {
        RowKind kind;
        uint8_t keyIndex;
        std::vector<std::string> pcKeys, calculatorKeys;
    };
    std::vector<Gathered> gathered;
    for (const PcKeyBinding& binding : pcKeyBindings) {
        const RowKind kind = kindOf(binding);
        // Only the last row is tried, which keeps table order: "F6" (MORE) ends the row of F1 to
        // F5, so "Enter" starts a new one.
        const bool joins =
            !gathered.empty() && gathered.back().kind == kind &&
            (kind != RowKind::Single || gathered.back().keyIndex == binding.keyIndex);
        if (!joins) gathered.push_back({kind, binding.keyIndex, {}, {}});
        gathered.back().pcKeys.push_back(binding.pcText);
        // The other kinds need no list: Letters rows have a fixed text, and Single rows use the
        // keyIndex of their first entry.
        if (kind == RowKind::SameName)
            gathered.back().calculatorKeys.push_back(calculatorKeyText(binding.keyIndex));
    }

    std::vector<KeyMapRow> rows;
    for (const Gathered& row : gathered) {
        switch (row.kind) {
        case RowKind::SameName:
            rows.push_back({joinShortened(row.pcKeys), joinShortened(row.calculatorKeys)});
            break;
        case RowKind::Letters:
            rows.push_back(
                {joinShortened(row.pcKeys), "the key with that letter in blue above it"});
            break;
        case RowKind::Single: {
            std::string pcKeys;
            // F12 and Home both press ON, so their row reads "F12 or Home".
            for (const std::string& key : row.pcKeys)
                pcKeys += (pcKeys.empty() ? "" : " or ") + key;
            rows.push_back({pcKeys, calculatorKeyText(row.keyIndex)});
            break;
        }
        }
    }
    return rows;
}

std::vector<std::string> keyMapLines() {
    const std::vector<KeyMapRow> rows = keyMapRows();
    // The widest PC key text sets the column; its own line gets just the two separating blanks.
    size_t width = 0;
    for (const KeyMapRow& row : rows) width = std::max(width, row.pcKeys.size());
    std::vector<std::string> lines;
    for (const KeyMapRow& row : rows)
        lines.push_back(row.pcKeys + std::string(width - row.pcKeys.size() + 2, ' ') +
                        row.calculatorKeys);
    return lines;
}
