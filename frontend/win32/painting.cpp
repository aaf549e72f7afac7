// Painting the main window: the erase draws the skin picture and the raised edges of all keys;
// a paint draws only the LCD, expanded over the skin's display area.

#include <cstdint>

#include "frontend/emulation_control.h"
#include "frontend/key_table.h"
#include "frontend/lcd_picture.h"
#include "frontend/skin_layout.h"
#include "frontend/win32/win32_program.h"
#include "hardware/lcd.h"

namespace {

constexpr KeyBounds lcdArea = windowsSkin.display;
constexpr int lcdScaledWidth = widthOf(lcdArea);    // 192: every second LCD column repeated
constexpr int lcdScaledHeight = heightOf(lcdArea);  // 128: each LCD row two window rows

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
        BitBlt(dc, 0, 0, windowsSkin.width, windowsSkin.height, memory, 0, 0, SRCCOPY);
        DeleteDC(memory);
    }
    DeleteObject(skin);
}

// The LCD expanded by the portable front end into 32-bit pixels (blue, green, red, unused):
// lit pixels white, dark ones black. The pixels are kept for the next paint (96 KB, used on
// the window thread only).
void paintLcd(HDC dc) {
    static uint32_t pixels[lcdScaledWidth * lcdScaledHeight];
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    expandLcdPicture(picture, lcdScaledWidth, lcdScaledHeight, pixels, lcdScaledWidth,
                     0x00FFFFFF, 0x00000000);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = lcdScaledWidth;
    info.bmiHeader.biHeight = -lcdScaledHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, lcdArea.left, lcdArea.top, lcdScaledWidth, lcdScaledHeight, 0, 0, 0,
                      lcdScaledHeight, pixels, &info, DIB_RGB_COLORS);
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
