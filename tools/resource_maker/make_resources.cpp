// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// abacore-make-resources: draws the skins and the icon and writes them as skin.bmp (the
// Windows program's), skin-gtk.png (the GTK program's) and icon.ico into the folder given on
// the command line (the project's resources/), and the desktop's icons into its icons/
// (abacore-16.png ... abacore-256.png, abacore.svg).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/resource_maker/icon_picture.h"
#include "tools/resource_maker/image_files.h"
#include "tools/resource_maker/skin_picture.h"
#include "tools/resource_maker/theme_icons.h"

static bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "abacore-make-resources: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: abacore-make-resources OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        const auto skin =
            encodeBitmap8(drawSkinPicture(windowsSkinPicture), skinColours, SkinColourCount);
        const auto gtkSkinPng =
            encodePng8(drawSkinPicture(gtkSkinPicture), skinColours, SkinColourCount);
        const auto icon = encodeIcon4(
            {drawSmallIconPicture(), drawIconPicture(), drawLargeIconPicture()}, iconColours);
        if (!writeFile(folder + "/skin.bmp", skin) ||
            !writeFile(folder + "/skin-gtk.png", gtkSkinPng) ||
            !writeFile(folder + "/icon.ico", icon)) {
            return 1;
        }
        std::filesystem::create_directories(folder + "/icons");
        for (int size : themeIconSizes) {
            if (!writeFile(folder + "/icons/abacore-" + std::to_string(size) + ".png",
                           encodeThemeIconPng(size)))
                return 1;
        }
        const std::string svg = encodeThemeIconSvg();
        if (!writeFile(folder + "/icons/abacore.svg", std::vector<uint8_t>(svg.begin(), svg.end())))
            return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "abacore-make-resources: %s\n", error.what());
        return 1;
    }
    return 0;
}
