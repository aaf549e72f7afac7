// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop's icons of the program (the hicolor theme): the icon's pictures as PNG files
// with a transparent background at the theme's sizes, and as a scalable SVG picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sizes of the PNG icons, in pixels square.
inline constexpr int themeIconSizes[] = {16, 32, 48, 64, 128, 256};

// The icon at one of themeIconSizes: the 16, 32 and 48 pixel pictures as they are, the larger
// sizes the 32 pixel picture with each pixel a square block, as the pixel art it is.
std::vector<uint8_t> encodeThemeIconPng(int size);

// The 48 pixel picture as an SVG document: one path of unit squares a colour, drawn with crisp
// edges, so that it scales to any size without blurring.
std::string encodeThemeIconSvg();
