// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/capture/lcd_view.h"

#include "frontend/capture/lcd_picture.h"
#include "hardware/lcd.h"
#include "hardware/timing.h"

namespace {

// 0-1000 of the way from `from` to `to`, each channel rounded.
uint32_t blend(uint32_t from, uint32_t to, uint32_t perMille) {
    // Works through blue, green and red in turn; the top byte stays 0, which leaves room for the
    // alpha that expandLcdView ors in.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t a = from >> shift & 0xFF, b = to >> shift & 0xFF;
        // perMille must not exceed 1000, or the unsigned 1000 - perMille wraps. The 500 rounds to
        // nearest: from 0 to 255 at 500 gives (127500 + 500) / 1000 = 128.
        const uint32_t c = (a * (1000 - perMille) + b * perMille + 500) / 1000;
        out |= c << shift;
    }
    return out;
}

}  // namespace

void lcdShadePalette(LcdColours colours, uint8_t contrast, ShadePalette& palette) {
    const uint32_t c = contrast & maxContrast;
    // How far towards the lit colour a lit pixel and the panel are, in thousandths.
    const uint32_t lit = c >= neutralContrast ? 1000 : 120 + 880 * c / neutralContrast;
    // The test on c comes first because c - 18 is unsigned. Contrast 25 gives 750 * 7 / 13 = 403,
    // and 31 gives 750. The panel leaves 0 only where lit is already 1000, so lit - panel below
    // can't wrap.
    const uint32_t panel = c > 18 ? 750 * (c - 18) / (maxContrast - 18) : 0;
    // Shade 0 gets the panel's colour and a shade of greySamples the lit one, with the others
    // spaced evenly between.
    for (unsigned shade = 0; shade < shadeCount; ++shade)
        palette[shade] =
            blend(colours.dark, colours.lit, panel + (lit - panel) * shade / greySamples);
}

void takeLcdView(LcdView& view, LcdColours colours) {
    copyLcdPicture(view.picture);
    view.colours = colours;
    view.grey = timingMode() == TimingMode::Hardware;
    // A plain view keeps whatever shades and palette it held before, so readers must test grey
    // first.
    if (!view.grey) return;
    copyLcdShades(view.shades);
    lcdShadePalette(colours, lcdContrast(), view.palette);
}

void expandLcdView(const LcdView& view, uint32_t width, uint32_t height, uint32_t* pixels,
                   size_t stride, uint32_t alpha) {
    if (!view.grey) {
        expandLcdPicture(view.picture, width, height, pixels, stride, alpha | view.colours.lit,
                         alpha | view.colours.dark);
        return;
    }
    // The alpha goes into a copy: the view is const, and its own palette stays plain 0xRRGGBB for
    // the captures.
    ShadePalette palette;
    for (unsigned shade = 0; shade < shadeCount; ++shade)
        palette[shade] = alpha | view.palette[shade];
    expandLcdShades(view.shades, width, height, pixels, stride, palette);
}

bool saveLcdView(const char* fileName, const LcdView& view, unsigned scale) {
    if (!view.grey) return saveLcdScreenshot(fileName, view.picture, scale, view.colours);
    return saveShadeScreenshot(fileName, view.shades, scale, view.palette, shadeCount);
}

bool startGifView(const char* fileName, const LcdView& view, unsigned scale) {
    if (!view.grey) return startGifRecording(fileName, view.picture, scale, view.colours);
    return startGifShadeRecording(fileName, view.shades, scale, view.palette, shadeCount);
}

// Only the shades or the picture are handed on; the colours were given to startGifView.
bool recordGifView(const LcdView& view) {
    return view.grey ? recordGifShadeTick(view.shades) : recordGifTick(view.picture);
}
