// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/resource_maker/theme_icons.h"

#include <cstdio>
#include <stdexcept>

#include "tools/resource_maker/icon_picture.h"
#include "tools/resource_maker/image_files.h"

namespace {

// The icon's 16 colours and a 17th entry, transparent, for its background.
constexpr int TransparentEntry = 16;

// Replaces the icon pictures' IconTransparent (0xFF) by palette index 16, because the PNG's
// palette has only 17 entries and 255 would point past its end. The canvas is taken by value, so
// the caller's picture keeps its own marks.
Canvas withTransparentEntry(Canvas canvas) {
    for (uint8_t& pixel : canvas.pixels) {
        if (pixel == IconTransparent) pixel = TransparentEntry;
    }
    return canvas;
}

}  // namespace

// Each size in themeIconSizes needs a case here: any other size throws std::invalid_argument,
// which ends the tool's run with an error.
std::vector<uint8_t> encodeThemeIconPng(int size) {
    Canvas picture;
    switch (size) {
    case 16: picture = drawSmallIconPicture(); break;
    case 48: picture = drawLargeIconPicture(); break;
    case 32:
    case 64:
    case 128:
    // The factor is a whole number for these four sizes: 32 gives 1, 64 gives 2, 128 gives 4 and
    // 256 gives 8.
    case 256: picture = scaleCanvas(drawIconPicture(), size / 32); break;
    default: throw std::invalid_argument("no icon of " + std::to_string(size) + " pixels");
    }
    Rgb colours[TransparentEntry + 1] = {};  // the transparent entry black
    for (int i = 0; i < TransparentEntry; ++i) colours[i] = iconColours[i];
    return encodePng8(withTransparentEntry(picture), colours, TransparentEntry + 1,
                      TransparentEntry);
}

std::string encodeThemeIconSvg() {
    const Canvas picture = drawLargeIconPicture();
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        // The picture's licence header, its tags split so that they are not taken for this file's.
        "<!-- SPDX-"
        "FileCopyrightText: 2026 The Abacore developers -->\n"
        "<!-- SPDX-"
        "License-Identifier: GPL-3.0-or-later -->\n"
        "<!-- Abacore's icon, drawn by tools/abacore-make-resources. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
        "\" viewBox=\"0 0 " + std::to_string(picture.width) + " " + std::to_string(picture.height) +
        "\" shape-rendering=\"crispEdges\">\n";
    // Transparent pixels hold 0xFF and so match none of the 16 colours; no path covers them and
    // the background shows through.
    for (int colour = 0; colour < 16; ++colour) {
        // Each row's runs of this colour as rectangles of one path.
        std::string path;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width;) {
                if (pixelAt(picture, x, y) != colour) {
                    ++x;
                    continue;
                }
                // A run of pixels 3 to 6 in row 5 ends at 7, so its width is 4 and it becomes "M3
                // 5h4v1h-4z", a closed rectangle one unit high.
                int end = x;
                while (end < picture.width && pixelAt(picture, end, y) == colour) ++end;
                const std::string width = std::to_string(end - x);
                path.append("M").append(std::to_string(x)).append(" ").append(std::to_string(y));
                path.append("h").append(width).append("v1h-").append(width).append("z");
                x = end;
            }
        }
        // A colour that the picture doesn't use adds no element.
        if (path.empty()) continue;
        // Room for "#", six hex digits and the terminating null.
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", iconColours[colour].red,
                      iconColours[colour].green, iconColours[colour].blue);
        svg += "  <path fill=\"" + std::string(fill) + "\" d=\"" + path + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}
