// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/lcd.h"

#include <atomic>
#include <cstring>

#include "core/state_image.h"
#include "hardware/timing.h"

const uint8_t blankScreen[lcdBytes] = {};

bool lcdEnabled() {
    return std::atomic_ref<uint8_t>(stateImage.latches.port3Latch).load(std::memory_order_relaxed) &
           0x08;
}

const uint8_t* lcdSource() { return lcdEnabled() ? ram + lcdRamOffset : blankScreen; }

// The processor writes RAM with relaxed atomic byte stores; these loads pair with them, so a
// picture may mix old and new bytes but never races. The memory shown is lcdBaseAddress()'s
// (0xFC00 but in the hardware mode); a page near the top of RAM wraps to its start, as the
// writes do.
void copyLcdPicture(uint8_t* destination) {
    if (!lcdEnabled()) {
        std::memset(destination, 0, lcdBytes);
        return;
    }
    const uint32_t offset = lcdBaseAddress() & (ramSize - 1);
    for (uint32_t i = 0; i < lcdBytes; ++i)
        destination[i] = std::atomic_ref<uint8_t>(ram[(offset + i) & (ramSize - 1)])
                             .load(std::memory_order_relaxed);
}
