// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The integer scale at which a program draws its whole window (skin, LCD and key edges) for a
// monitor's DPI, and the way back from a client point to the picture's coordinates, in which
// the skin layouts and the key table are written.

#include <cstdint>

inline constexpr uint32_t standardDpi = 96;  // 100 %: the picture's own size

// The nearest whole multiple of 96 DPI, halves rounding down, and at least 1: 1 up to 144 DPI
// (150 %), 2 up to 240 DPI (250 %), 3 up to 336 DPI, and so on. A scale of 1.5 would blur or
// distort the pixel picture, so the smaller whole scale wins the tie.
inline constexpr int32_t scaleForDpi(uint32_t dpi) {
    const uint32_t scale = (dpi + standardDpi / 2 - 1) / standardDpi;
    return scale < 1 ? 1 : static_cast<int32_t>(scale);
}

// A client coordinate at the given scale as a picture coordinate: the picture pixel whose
// scale x scale block holds it, rounding down also left of and above the client area (a
// captured mouse reports negative points there).
inline constexpr int32_t pictureCoordinate(int32_t client, int32_t scale) {
    const int32_t quotient = client / scale;
    return quotient * scale > client ? quotient - 1 : quotient;
}
