/*
 * Takes one picture of the LCD and then draws, saves or records it from that copy. takeLcdView
 * decides once, by the timing mode, whether the view is grey; the other functions follow view.grey
 * to the shades with their palette or to the plain picture with two colours.
 */
#include "frontend/lcd_view.h"

#include "frontend/lcd_picture.h"
#include "hardware/lcd.h"
#include "hardware/timing.h"

void takeLcdView(LcdView& view, LcdColours colours) {
    copyLcdPicture(view.picture);
    view.colours = colours;
    view.grey = timingMode() == TimingMode::Hardware;
    // In a plain view the shades and palette are left unset, so they may be read only when grey is
    // true.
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
    // The alpha goes into a local palette, since view.palette also serves the screenshots and
    // GIFs.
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

bool recordGifView(const LcdView& view) {
    return view.grey ? recordGifShadeTick(view.shades) : recordGifTick(view.picture);
}
