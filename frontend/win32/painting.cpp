// Painting the main window: the erase draws the skin picture and the raised edges of all keys;
// a paint draws only the LCD, stretched over the skin's display area.

#include <cstdint>

#include "frontend/emulation_control.h"
#include "frontend/key_table.h"
#include "frontend/win32/win32_program.h"
#include "hardware/lcd.h"

namespace {

constexpr int skinWidth = 231;
constexpr int skinHeight = 463;
constexpr int lcdLeft = 19;
constexpr int lcdTop = 13;
constexpr int lcdScaledWidth = 192;   // 128 columns, every second one repeated
constexpr int lcdScaledHeight = 128;  // each LCD row two window rows

// The skin at the client origin. LR_LOADMAP3DCOLORS turns the picture's face grey into the
// system's 3-D face colour. The bitmap is loaded for every erase; nothing is kept.
void paintSkin(HDC dc) {
    HANDLE image = LoadImageA(appInstance, resourceName(skinBitmapId), IMAGE_BITMAP, 0, 0,
                              LR_LOADMAP3DCOLORS);
    if (!image) return;
    HBITMAP skin = static_cast<HBITMAP>(image);
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        SelectObject(memory, skin);
        SetMapMode(memory, GetMapMode(dc));
        BitBlt(dc, 0, 0, skinWidth, skinHeight, memory, 0, 0, SRCCOPY);
        DeleteDC(memory);
    }
    DeleteObject(skin);
}

// The 1 KB display image is already a monochrome bitmap (16 bytes a row, which is WORD
// aligned, most significant bit leftmost). Set bits take the paint DC's background colour and
// clear bits its text colour: white on black with the defaults.
void paintLcd(HDC dc) {
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HBITMAP bitmap = CreateBitmap(lcdWidth, lcdHeight, 1, 1, picture);
    if (bitmap) {
        SelectObject(memory, bitmap);
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, lcdLeft, lcdTop, lcdScaledWidth, lcdScaledHeight, memory, 0, 0, lcdWidth,
                   lcdHeight, SRCCOPY);
    }
    DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
}

}  // namespace

void drawKeyEdge(HDC dc, uint8_t index, KeyLook look) {
    if (index >= keyCount) return;
    const KeyBounds& b = keyRects[index].bounds;
    RECT bounds{b.left, b.top, b.right, b.bottom};
    DrawEdge(dc, &bounds, look == KeyLook::Pressed ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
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
