#include "hardware/lcd.h"

#include <atomic>
#include <cstring>

#include "core/state_image.h"

const uint8_t blankScreen[lcdBytes] = {};

bool lcdEnabled() {
    return std::atomic_ref<uint8_t>(stateImage.latches.port3Latch).load(std::memory_order_relaxed) &
           0x08;
}

const uint8_t* lcdSource() { return lcdEnabled() ? ram + lcdRamOffset : blankScreen; }

// The processor writes RAM with relaxed atomic byte stores; these loads pair with them, so a
// picture may mix old and new bytes but never races. blankScreen is never written.
void copyLcdPicture(uint8_t* destination) {
    const uint8_t* source = lcdSource();
    if (source == blankScreen) {
        std::memset(destination, 0, lcdBytes);
        return;
    }
    for (uint32_t i = 0; i < lcdBytes; ++i)
        destination[i] =
            std::atomic_ref<uint8_t>(ram[lcdRamOffset + i]).load(std::memory_order_relaxed);
}
