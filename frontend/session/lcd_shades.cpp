// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/lcd_shades.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t sampleWords = lcdBytes / 8;

std::atomic<uint64_t> samples[greySamples][sampleWords];
std::atomic<uint32_t> newestSample{0};

}  // namespace

void sampleLcd(const uint8_t* picture) {
    const uint32_t slot = (newestSample.load(std::memory_order_relaxed) + 1) % greySamples;
    for (uint32_t w = 0; w < sampleWords; ++w) {
        uint64_t word = 0;
        if (picture) std::memcpy(&word, picture + 8 * w, 8);
        samples[slot][w].store(word, std::memory_order_relaxed);
    }
    newestSample.store(slot, std::memory_order_relaxed);
}

void clearLcdSamples() {
    for (auto& sample : samples)
        for (auto& word : sample) word.store(0, std::memory_order_relaxed);
}

// Eight pixels at a time: spread[byte] holds the byte's bits as eight bytes of 0 or 1, leftmost
// first in memory, so that adding it to the shades' eight bytes counts them (a shade never
// exceeds greySamples, so no byte overflows into the next).
struct BitSpread {
    uint64_t of[256];
};

constexpr BitSpread makeSpread() {
    BitSpread spread{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint8_t bytes[8] = {};
        for (unsigned bit = 0; bit < 8; ++bit) bytes[bit] = byte >> (7 - bit) & 1;
        uint64_t word = 0;
        for (unsigned at = 0; at < 8; ++at)
            word |= uint64_t{bytes[at]}
                    << (8 * (std::endian::native == std::endian::little ? at : 7 - at));
        spread.of[byte] = word;
    }
    return spread;
}

constexpr BitSpread spread = makeSpread();

void copyLcdShades(LcdShades& shades) {
    uint64_t counts[lcdBytes] = {};
    for (const auto& sample : samples)
        for (uint32_t w = 0; w < sampleWords; ++w) {
            uint8_t bytes[8];
            const uint64_t word = sample[w].load(std::memory_order_relaxed);
            std::memcpy(bytes, &word, 8);
            for (uint32_t b = 0; b < 8; ++b) counts[8 * w + b] += spread.of[bytes[b]];
        }
    std::memcpy(shades, counts, sizeof shades);
}

void shadesOfPicture(const uint8_t (&picture)[lcdBytes], LcdShades& shades) {
    for (uint32_t i = 0; i < lcdPixels; ++i)
        shades[i] = (picture[i / 8] >> (7 - i % 8) & 1) ? greySamples : 0;
}
