// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "debugger/register_text.h"

#include <cstdint>
#include <cstdio>

#include "core/memory.h"
#include "debugger/disassembler.h"

// The mask 0x80 >> k walks F from bit 7 down to bit 0 in step with the letters, so f = 0x44 gives
// "-Z---P--". The ninth character is the terminator.
void formatFlags(unsigned f, char text[9]) {
    static const char names[] = "SZ5H3PNC";
    for (unsigned k = 0; k < 8; ++k) text[k] = (f & (0x80u >> k)) ? names[k] : '-';
    text[8] = '\0';
}

void formatTraceLine(char* text, size_t capacity, const SymbolTable* symbols) {
    char listing[80];
    formatListingLine(regs.pc, romPage, listing, sizeof listing, nullptr, symbols);
    char flags[9];
    formatFlags(regs.f, flags);
    // The listing is padded to 40 columns so that the registers line up from line to line; a
    // longer listing is not cut but pushes them to the right.
    std::snprintf(text, capacity,
                  "%-40s AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X %s", listing, af(),
                  bc(), de(), hl(), regs.ix, regs.iy, regs.sp, flags);
}

void formatRegisterReport(char* text, size_t capacity, const SymbolTable* symbols) {
    char flags[9];
    formatFlags(regs.f, flags);
    int used = std::snprintf(
        text, capacity,
        "  AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X PC=%04X flags %s\n"
        "  AF'=%02X%02X BC'=%02X%02X DE'=%02X%02X HL'=%02X%02X I=%02X IFF1=%u IM=%u page=%u\n  ",
        af(), bc(), de(), hl(), regs.ix, regs.iy, regs.sp, regs.pc, flags, regs.aAlt, regs.fAlt,
        regs.bAlt, regs.cAlt, regs.dAlt, regs.eAlt, regs.hAlt, regs.lAlt, regs.i, unsigned(iff1()),
        unsigned((regs.interruptByte & interruptModeMask) >> 1), unsigned(romPage & 7));
    // snprintf returns the length the whole text would have had. When that does not fit, text +
    // used would lie outside the buffer and capacity - used would wrap, so the cut register block
    // is left as the result.
    if (used < 0 || size_t(used) >= capacity) return;
    char listing[96];
    formatListingLine(regs.pc, romPage, listing, sizeof listing, nullptr, symbols);
    // symbolAt takes a reference, so a null table must be caught here; with no name the line ends
    // after the instruction.
    const char* name = symbols ? symbolAt(*symbols, regs.pc) : nullptr;
    std::snprintf(text + used, capacity - size_t(used), "%s%s%s\n", listing, name ? " ; " : "",
                  name ? name : "");
}
