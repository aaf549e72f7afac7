// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Painting the main window, every picture pixel a windowScale x windowScale block of client
// pixels: the erase draws the skin picture and the raised edges of all keys; a paint draws only
// the LCD, expanded over the skin's display area. At scale 1 the skin is copied and the edges
// drawn as they are; at larger scales both are drawn at the picture's size and enlarged by
// whole pixels (StretchBlt enlarging by an integer factor repeats each pixel; it never blends),
// and the LCD is expanded straight to the enlarged display area.

#include <cstdint>
#include <vector>

#include "frontend/capture/lcd_picture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/input/key_table.h"
#include "frontend/session/emulation_control.h"
#include "frontend/skin/skin_layout.h"
#include "frontend/win32/win32_program.h"
#include "hardware/lcd.h"

int32_t windowScale = 1;

namespace {

constexpr KeyBounds lcdArea = windowsSkin.display;
// At scale 1, 192 x 128: every second LCD column repeated, each LCD row two window rows; at
// scale s, s times both.
constexpr int lcdScaledWidth = widthOf(lcdArea);
constexpr int lcdScaledHeight = heightOf(lcdArea);
// DrawEdge's two lines, outer and inner, on each side of a key.
constexpr int edgeWidth = 2;

// Copies source's (x, y, width, height) to dc at (left + x, top + y), in picture coordinates,
// each pixel enlarged to windowScale x windowScale.
void copyEnlarged(HDC dc, int left, int top, HDC source, int x, int y, int width, int height) {
    const int s = windowScale;
    StretchBlt(dc, (left + x) * s, (top + y) * s, width * s, height * s, source, x, y, width,
               height, SRCCOPY);
}

// The skin at the client origin. LR_LOADMAP3DCOLORS turns the picture's face grey into the
// system's 3-D face colour. The bitmap is loaded for every erase; nothing is kept.
void paintSkin(HDC dc) {
    HANDLE image =
        LoadImageA(appInstance, resourceName(skinBitmapId), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
    if (!image) return;
    HBITMAP skin = static_cast<HBITMAP>(image);
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        SelectObject(memory, skin);
        SetMapMode(memory, GetMapMode(dc));
        if (windowScale == 1) {
            BitBlt(dc, 0, 0, windowsSkin.width, windowsSkin.height, memory, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(dc, COLORONCOLOR);
            copyEnlarged(dc, 0, 0, memory, 0, 0, windowsSkin.width, windowsSkin.height);
        }
        DeleteDC(memory);
    }
    DeleteObject(skin);
}

// The LCD expanded by the portable front end into 32-bit pixels (blue, green, red, unused):
// lit pixels white, dark ones black; in the hardware timing mode the grey shades at the
// contrast (frontend/capture/lcd_view.h). The pixels are kept for the next paint (96 KB times the
// scale's square, used on the window thread only).
void paintLcd(HDC dc) {
    static std::vector<uint32_t> pixels;
    const int width = lcdScaledWidth * windowScale;
    const int height = lcdScaledHeight * windowScale;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    static LcdView view;
    takeLcdView(view, whiteOnBlack);
    expandLcdView(view, static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels.data(),
                  static_cast<size_t>(width));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, lcdArea.left * windowScale, lcdArea.top * windowScale,
                      static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

// Above scale 1: the edge drawn at the key's own size on a bitmap, whose four border strips
// are then enlarged onto the window; the key's face between them is left as it is.
void drawEnlargedKeyEdge(HDC dc, const KeyBounds& b, UINT edge) {
    const int width = widthOf(b), height = heightOf(b);
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT bounds{0, 0, width, height};
        DrawEdge(memory, &bounds, edge, BF_RECT);
        SetStretchBltMode(dc, COLORONCOLOR);
        copyEnlarged(dc, b.left, b.top, memory, 0, 0, width, edgeWidth);
        copyEnlarged(dc, b.left, b.top, memory, 0, height - edgeWidth, width, edgeWidth);
        copyEnlarged(dc, b.left, b.top, memory, 0, edgeWidth, edgeWidth, height - 2 * edgeWidth);
        copyEnlarged(dc, b.left, b.top, memory, width - edgeWidth, edgeWidth, edgeWidth,
                     height - 2 * edgeWidth);
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
}

}  // namespace

void drawKeyEdge(HDC dc, uint8_t index, KeyLook look) {
    if (index >= keyCount) return;
    const KeyBounds& b = keyRects[index].bounds;
    const UINT edge = look == KeyLook::Pressed ? EDGE_ETCHED : EDGE_RAISED;
    if (windowScale != 1) {
        drawEnlargedKeyEdge(dc, b, edge);
        return;
    }
    RECT bounds{b.left, b.top, b.right, b.bottom};
    DrawEdge(dc, &bounds, edge, BF_RECT);
}

// The skin, then raised edges around all 50 keys in table order.
LRESULT onEraseBackground(HWND, HDC dc) {
    paintSkin(dc);
    for (uint8_t i = 0; i < keyCount; ++i) drawKeyEdge(dc, i, KeyLook::Raised);
    return 1;
}

void onPaint(HWND window) {
    // With the ROM failed the skin's own display area, with its notice, stays in view.
    if (romFailed) {
        DefWindowProcA(window, WM_PAINT, 0, 0);
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc) paintLcd(dc);
    EndPaint(window, &paint);
}
