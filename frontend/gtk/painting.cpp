// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Drawing the calculator with cairo: the skin picture enlarged by the integer scale with
// nearest-neighbour sampling, the 3-D edges of the keys (raised at rest, sunken while held),
// and the LCD expanded to the display area's exact size in pixels, so that every LCD pixel is
// a block of whole pixels at every scale. With no usable ROM the skin's own display area, with
// its notice, stays in view; with the LCD off the panel is empty.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "frontend/capture/lcd_picture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/gtk/gtk_program.h"
#include "frontend/input/key_table.h"
#include "frontend/session/emulation_control.h"
#include "hardware/lcd.h"
#include "skin_picture.h"

namespace {

cairo_surface_t* skinPicture = nullptr;
cairo_surface_t* lcdPicture = nullptr;  // the display area's size at the present scale
uint32_t lcdScale = 0;

std::array<KeyLook, keyCount> keyLooks = [] {
    std::array<KeyLook, keyCount> looks;
    looks.fill(KeyLook::Raised);
    return looks;
}();

struct Rgb {
    double red, green, blue;
};

// The 3-D edge: two lines on each side, light above and left, dark below and right at rest,
// the other way round while the key is held.
constexpr Rgb edgeWhite{1.0, 1.0, 1.0};
constexpr Rgb edgeLight{224 / 255.0, 224 / 255.0, 224 / 255.0};
constexpr Rgb edgeShadow{128 / 255.0, 128 / 255.0, 128 / 255.0};
constexpr Rgb edgeDark{64 / 255.0, 64 / 255.0, 64 / 255.0};

uint32_t currentScale() { return viewSettings.scale ? viewSettings.scale : 1; }

// The picture's left edge in the area: the header bar may make the window wider than the
// picture at 1x, and the picture then stands in the middle, on its face colour.
int32_t pictureLeft = 0;

struct PngReader {
    const unsigned char* next;
    size_t left;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (length > reader->left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->next, length);
    reader->next += length;
    reader->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

void fillRect(cairo_t* cr, const Rgb& colour, int32_t x, int32_t y, int32_t width, int32_t height) {
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

// In the skin's pixels (the context is scaled). Outer lines first, the inner ones inside them.
void drawKeyEdge(cairo_t* cr, uint8_t index) {
    const KeyBounds b = pictureBoundsOf(gtkSkin, keyRects[index].bounds);
    const bool pressed = keyLooks[index] == KeyLook::Pressed;
    const Rgb& outerUpper = pressed ? edgeShadow : edgeWhite;
    const Rgb& innerUpper = pressed ? edgeDark : edgeLight;
    const Rgb& outerLower = pressed ? edgeWhite : edgeDark;
    const Rgb& innerLower = pressed ? edgeLight : edgeShadow;
    const int32_t width = b.right - b.left, height = b.bottom - b.top;
    for (int32_t inset = 0; inset < 2; ++inset) {
        const Rgb& upper = inset ? innerUpper : outerUpper;
        const Rgb& lower = inset ? innerLower : outerLower;
        const int32_t left = b.left + inset, top = b.top + inset;
        const int32_t right = b.right - 1 - inset, bottom = b.bottom - 1 - inset;
        fillRect(cr, upper, left, top, width - 2 * inset, 1);
        fillRect(cr, upper, left, top, 1, height - 2 * inset);
        fillRect(cr, lower, left, bottom, width - 2 * inset, 1);
        fillRect(cr, lower, right, top, 1, height - 2 * inset);
    }
}

bool prepareLcdPicture(uint32_t scale) {
    if (lcdPicture && lcdScale == scale) return true;
    if (lcdPicture) cairo_surface_destroy(lcdPicture);
    lcdPicture =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthOf(gtkSkin.display) * int(scale),
                                   heightOf(gtkSkin.display) * int(scale));
    lcdScale = scale;
    if (cairo_surface_status(lcdPicture) == CAIRO_STATUS_SUCCESS) return true;
    cairo_surface_destroy(lcdPicture);
    lcdPicture = nullptr;
    return false;
}

void drawLcd(cairo_t* cr, uint32_t scale) {
    if (!prepareLcdPicture(scale)) return;
    // cairo's RGB24 pixels are 0x00RRGGBB (the top byte is ignored).
    const SchemeColours colours = schemeColours(viewSettings.colours);
    static LcdView view;  // 16 KB: kept off the stack
    takeLcdView(view, LcdColours{colours.lit, colours.dark});
    cairo_surface_flush(lcdPicture);
    auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(lcdPicture));
    const auto width = uint32_t(cairo_image_surface_get_width(lcdPicture));
    const auto height = uint32_t(cairo_image_surface_get_height(lcdPicture));
    const size_t stride = size_t(cairo_image_surface_get_stride(lcdPicture)) / sizeof(uint32_t);
    expandLcdView(view, width, height, pixels, stride);
    cairo_surface_mark_dirty(lcdPicture);
    cairo_set_source_surface(cr, lcdPicture, gtkSkin.display.left * double(scale),
                             gtkSkin.display.top * double(scale));
    cairo_paint(cr);
}

}  // namespace

SchemeColours schemeColours(LcdScheme scheme) {
    return scheme == LcdScheme::Classic ? SchemeColours{0xFFFFFF, 0x000000}
                                        : SchemeColours{0x1E2226, 0x96A68A};
}

bool loadSkinPicture() {
    PngReader reader{gtkSkinPng, sizeof gtkSkinPng};
    skinPicture = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(skinPicture) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(skinPicture) == gtkSkin.width &&
        cairo_image_surface_get_height(skinPicture) == gtkSkin.height)
        return true;
    cairo_surface_destroy(skinPicture);
    skinPicture = nullptr;
    return false;
}

void setKeyLook(uint8_t index, KeyLook look) {
    if (index >= keyCount) return;
    keyLooks[index] = look;
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
}

void drawCalculator(GtkDrawingArea*, cairo_t* cr, int width, int, gpointer) {
    const uint32_t scale = currentScale();
    pictureLeft = std::max(0, (width - gtkSkin.width * int32_t(scale)) / 2);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (skinPicture) {
        cairo_surface_flush(skinPicture);
        const uint32_t face = *reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(skinPicture));  // the top left pixel, 0xAARRGGBB
        cairo_set_source_rgb(cr, ((face >> 16) & 0xFF) / 255.0, ((face >> 8) & 0xFF) / 255.0,
                             (face & 0xFF) / 255.0);
        cairo_paint(cr);
    }
    cairo_translate(cr, pictureLeft, 0);
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    if (skinPicture) {
        cairo_set_source_surface(cr, skinPicture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
    }
    for (uint8_t i = 0; i < keyCount; ++i) drawKeyEdge(cr, i);
    cairo_restore(cr);
    if (!romFailed) drawLcd(cr, scale);
}

void applyScale() {
    if (!calculatorArea) return;
    const int scale = int(currentScale());
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(calculatorArea), gtkSkin.width * scale);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(calculatorArea), gtkSkin.height * scale);
    gtk_widget_queue_draw(calculatorArea);
}

void areaToPicture(double x, double y, int32_t& pictureX, int32_t& pictureY) {
    const double scale = currentScale();
    pictureX = int32_t(std::floor((x - pictureLeft) / scale));
    pictureY = int32_t(std::floor(y / scale));
}
