#include "tools/resource_maker/icon_picture.h"

#include <iterator>

#include "tools/resource_maker/bitmap_font.h"
#include "tools/resource_maker/image_files.h"

const Rgb iconColours[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

constexpr uint8_t IconBlack = 0;
constexpr uint8_t IconSilver = 7;
constexpr uint8_t IconGrey = 8;
constexpr uint8_t IconWhite = 15;

Canvas drawIconPicture() {
    Canvas canvas = makeCanvas(32, 32, IconTransparent);

    // Body: columns 2-29, outlined in black, its corners cut off.
    fillRect(canvas, 2, 0, 30, 32, IconBlack);
    fillRect(canvas, 3, 1, 29, 31, IconGrey);
    for (int x : {2, 29}) {
        for (int y : {0, 31}) setPixel(canvas, x, y, IconTransparent);
    }

    // Screen: a black frame round a silver area of 20 x 14 at (6, 4).
    fillRect(canvas, 5, 3, 27, 19, IconBlack);
    fillRect(canvas, 6, 4, 26, 18, IconSilver);

    // The graph: axes in grey, one period of a sine wave in black, its steps joined up.
    fillRect(canvas, 10, 4, 11, 18, IconGrey);
    fillRect(canvas, 6, 11, 26, 12, IconGrey);
    static const int curve[20] = {16, 15, 14, 13, 11, 9,  8,  7,  6,  6,
                                  7,  8,  9,  11, 13, 14, 15, 16, 16, 15};
    for (int i = 0; i < static_cast<int>(std::size(curve)); ++i) {
        const int x = 6 + i;
        setPixel(canvas, x, curve[i], IconBlack);
        if (i > 0) {
            // Fill the vertical gap towards the previous column's height, in this column.
            const int previous = curve[i - 1];
            for (int y = previous; y != curve[i]; y += previous < curve[i] ? 1 : -1) {
                if (y != previous) setPixel(canvas, x, y, IconBlack);
            }
        }
    }

    // The letters, white, centred under the screen.
    const int width = textWidth(keyFont, "Ti 85");
    drawText(canvas, keyFont, 3 + (26 - width) / 2, 21, "Ti 85", IconWhite);
    return canvas;
}
