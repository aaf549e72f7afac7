/*
 * Keeps a ring of greySamples LCD pictures and turns it into a shade for each pixel and a colour
 * for each shade. sampleLcd fills the slot after the newest and then moves newestSample to it.
 * copyLcdShades adds up the lit bits over the whole ring, so the order of the slots plays no part,
 * and its counts index the palette that lcdShadePalette makes.
 */
#include "frontend/lcd_shades.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t sampleWords = lcdBytes / 8;

std::atomic<uint64_t> samples[greySamples][sampleWords];
std::atomic<uint32_t> newestSample{0};

// 0-1000 of the way from `from` to `to`, each channel rounded.
uint32_t blend(uint32_t from, uint32_t to, uint32_t perMille) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t a = from >> shift & 0xFF, b = to >> shift & 0xFF;
        // The 500 rounds to nearest: from 0 to 255 at 500 gives 128000 / 1000 = 128.
        const uint32_t c = (a * (1000 - perMille) + b * perMille + 500) / 1000;
        out |= c << shift;
    }
    return out;
}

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

void copyLcdShades(LcdShades& shades) {
    std::memset(shades, 0, sizeof shades);
    for (const auto& sample : samples) {
        uint8_t picture[lcdBytes];
        for (uint32_t w = 0; w < sampleWords; ++w) {
            const uint64_t word = sample[w].load(std::memory_order_relaxed);
            std::memcpy(picture + 8 * w, &word, 8);
        }
        // The first pixel is a byte's top bit: pixel 10 is bit 5 of byte 1.
        for (uint32_t i = 0; i < lcdPixels; ++i) shades[i] += picture[i / 8] >> (7 - i % 8) & 1;
    }
}

void shadesOfPicture(const uint8_t (&picture)[lcdBytes], LcdShades& shades) {
    for (uint32_t i = 0; i < lcdPixels; ++i)
        shades[i] = (picture[i / 8] >> (7 - i % 8) & 1) ? greySamples : 0;
}

void lcdShadePalette(LcdColours colours, uint8_t contrast, ShadePalette& palette) {
    const uint32_t c = contrast & maxContrast;
    // How far towards the lit colour a lit pixel and the panel are, in thousandths.
    const uint32_t lit = c >= neutralContrast ? 1000 : 120 + 880 * c / neutralContrast;
    const uint32_t panel = c > 18 ? 750 * (c - 18) / (maxContrast - 18) : 0;
    // lit is 1000 wherever panel is above 0, and panel is at most 750, so the unsigned difference
    // cannot wrap.
    for (unsigned shade = 0; shade < shadeCount; ++shade)
        palette[shade] =
            blend(colours.dark, colours.lit, panel + (lit - panel) * shade / greySamples);
}
