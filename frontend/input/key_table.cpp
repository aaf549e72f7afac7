// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/input/key_table.h"

#include "frontend/text/text_case.h"

// Looks keys up by scanning keyRects from the start, so the first match in table order wins;
// keyCount reports no match, and also a null name.
uint8_t findKeyByName(const char* name) {
    if (!name) return keyCount;
    for (uint8_t i = 0; i < keyCount; ++i)
        if (equalIgnoringCase(name, keyRects[i].name) || equalIgnoringCase(name, keyRects[i].label))
            return i;
    return keyCount;
}

uint8_t findKeyByCode(uint8_t code) {
    for (uint8_t i = 0; i < keyCount; ++i)
        if (keyRects[i].code == code) return i;
    return keyCount;
}
