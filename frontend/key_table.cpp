/*
 * Linear searches over keyRects that turn a key's text or code into its index, with keyCount as
 * the answer when nothing matches.
 */
#include "frontend/key_table.h"

#include <cctype>

namespace {

bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Both texts must have ended together, so a mere prefix does not match.
    return *a == *b;
}

}  // namespace

uint8_t findKeyByName(const char* name) {
    if (!name) return keyCount;
    for (uint8_t i = 0; i < keyCount; ++i)
        if (sameText(name, keyRects[i].name) || sameText(name, keyRects[i].label)) return i;
    return keyCount;
}

uint8_t findKeyByCode(uint8_t code) {
    for (uint8_t i = 0; i < keyCount; ++i)
        if (keyRects[i].code == code) return i;
    return keyCount;
}
