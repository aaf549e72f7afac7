// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/memory.h"

// Defines the ROM image and fetch state, initialised as jumpTo(0x0000) would set them, and
// readWord's slow path.
uint8_t romImage[romSize];
const uint8_t* fetchPointer = romImage;
const uint8_t* fetchLimit = romImage + romSize - (maxInstructionLength - 1);
uintptr_t fetchOrigin = reinterpret_cast<uintptr_t>(romImage);

uint16_t readWordAtRegionEnd(uint16_t address) {
    const uint8_t* p = translateRead(address);
    // Address 0xFFFF wraps, so its high byte is ROM's first.
    if (p == ram + ramSize - 1 || p == romImage + romSize - 1)
        return makeWord(readByte(uint16_t(address + 1)), *p);
    // At 0x3FFF the high byte is ROM page 1's first, whatever romPage selects.
    return uint16_t(p[0] | p[1] << 8);
}
