// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's system menu and what its entries do: Save screenshot (a PNG through the common
// save dialog, by default in the user's Pictures folder), Copy screen (the same picture on the
// clipboard as a CF_DIB), Record GIF and Stop recording (the title says "REC" meanwhile), the
// picture size for all three (1x to 8x, 3x at the start), the keyboard help and the About box.
// Ctrl+S, Ctrl+C and Ctrl+G reach the first three from the keyboard. The pictures and the
// recording come from the portable capture (frontend/capture/capture.h) in the window's colours,
// white lit pixels on black; the recording takes the LCD's picture on every tick of the 50 ms timer
// and ends when the window closes.
// The hardware timing mode shows the grey shades at the contrast (frontend/capture/lcd_view.h).

#include "frontend/win32/win32_program.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/capture/capture.h"
#include "frontend/capture/lcd_picture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/input/key_map.h"
#include "hardware/lcd.h"

namespace {

// System-menu identifiers keep their low four bits clear: WM_SYSCOMMAND uses those itself.
constexpr UINT commandSaveScreenshot = 0x0110;
constexpr UINT commandCopyScreen = 0x0120;
constexpr UINT commandRecordGif = 0x0130;
constexpr UINT commandKeyboardHelp = 0x0140;
constexpr UINT commandAbout = 0x0150;
constexpr UINT commandScaleFirst = 0x0210;  // + 0x10 for each step: 1x to 8x
constexpr UINT commandScaleStep = 0x10;

constexpr UINT recordingFailedMessage = WM_APP + 1;

constexpr char recordText[] = "Record &GIF...\tCtrl+G";
constexpr char stopText[] = "Stop recordin&g\tCtrl+G";

unsigned pictureScale = defaultPictureScale;
std::string recordingError;  // the failure of a tick, until its box is shown
HMENU scaleMenu = nullptr;
HWND keyboardHelp = nullptr;

UINT scaleCommand(unsigned scale) { return commandScaleFirst + (scale - 1) * commandScaleStep; }

void showError(const char* text) {
    MessageBoxA(mainWindow, text, windowCaption, MB_OK | MB_ICONERROR);
}

// "REC" in the title and the menu's entry, as the recording runs or not.
void showRecording() {
    const bool recording = gifRecordingActive();
    showWindowTitle();
    HMENU menu = GetSystemMenu(mainWindow, FALSE);
    if (menu)
        ModifyMenuA(menu, commandRecordGif, MF_BYCOMMAND | MF_STRING, commandRecordGif,
                    recording ? stopText : recordText);
}

// The user's choice of a file to write in the common save dialog, the default name the
// capture's (abacore-YYYYMMDD-HHMMSS) by the local clock, in the Pictures folder. False when
// the user cancelled or the dialog failed (then said so).
bool chooseFile(const char* title, const char* filter, const char* extension,
                char (&name)[MAX_PATH]) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const CaptureTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    const std::string defaultName = captureFileName(time, (std::string(".") + extension).c_str());
    std::snprintf(name, sizeof name, "%s", defaultName.c_str());
    char pictures[MAX_PATH] = "";
    const bool havePictures = SUCCEEDED(
        SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, pictures));

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = havePictures ? pictures : nullptr;
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = extension;
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetSaveFileNameA(&dialog)) return true;
    const DWORD error = CommDlgExtendedError();
    if (error == FNERR_BUFFERTOOSMALL) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The file name is too long: a name of at most %u characters, "
                      "with its folders, can be used.",
                      static_cast<unsigned>(MAX_PATH - 1));
        showError(text);
    } else if (error != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "The save dialog could not be shown (error 0x%lx).",
                      error);
        showError(text);
    }
    return false;
}

// The screen as it is when the user asks, not after the dialog.
void saveScreenshot() {
    static LcdView view;
    takeLcdView(view, whiteOnBlack);
    char name[MAX_PATH];
    if (!chooseFile("Save screenshot", "PNG pictures (*.png)\0*.png\0All files\0*.*\0", "png",
                    name))
        return;
    if (!saveLcdView(name, view, pictureScale)) showError(captureFailureMessage());
}

// A bottom-up 24-bit DIB, rows padded to four bytes, as every program takes it.
void copyScreen() {
    static LcdView view;
    takeLcdView(view, whiteOnBlack);
    const uint32_t width = lcdWidth * pictureScale, height = lcdHeight * pictureScale;
    std::vector<uint32_t> pixels(size_t{width} * height);
    expandLcdView(view, width, height, pixels.data(), width);
    const size_t stride = (size_t{width} * 3 + 3) & ~size_t{3};
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * height);
    void* locked = memory ? GlobalLock(memory) : nullptr;
    if (!locked) {
        if (memory) GlobalFree(memory);
        showError("The screen could not be copied: no memory was left.");
        return;
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(locked);
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof *header;
    header->biWidth = static_cast<LONG>(width);
    header->biHeight = static_cast<LONG>(height);
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(stride * height);
    auto* bits = reinterpret_cast<uint8_t*>(header + 1);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = bits + (height - 1 - y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t colour = pixels[size_t{y} * width + x];
            row[3 * x] = static_cast<uint8_t>(colour);            // blue
            row[3 * x + 1] = static_cast<uint8_t>(colour >> 8);   // green
            row[3 * x + 2] = static_cast<uint8_t>(colour >> 16);  // red
        }
        for (size_t pad = size_t{width} * 3; pad < stride; ++pad) row[pad] = 0;
    }
    GlobalUnlock(memory);

    // Another program may hold the clipboard for a moment.
    bool opened = false;
    for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
        opened = OpenClipboard(mainWindow);
        if (!opened) Sleep(20);
    }
    bool placed = opened && EmptyClipboard() && SetClipboardData(CF_DIB, memory);
    if (opened) CloseClipboard();
    if (!placed) {
        GlobalFree(memory);  // the clipboard owns it only once it took it
        showError("The screen could not be put on the clipboard: another program holds it.");
    }
}

void toggleRecording() {
    if (gifRecordingActive()) {
        const bool saved = stopGifRecording();
        showRecording();
        if (!saved) showError(captureFailureMessage());
        return;
    }
    char name[MAX_PATH];
    if (!chooseFile("Record GIF", "GIF animations (*.gif)\0*.gif\0All files\0*.*\0", "gif", name))
        return;
    static LcdView view;
    takeLcdView(view, whiteOnBlack);
    const bool started = startGifView(name, view, pictureScale);
    showRecording();
    if (!started) showError(captureFailureMessage());
}

void choosePictureScale(unsigned scale) {
    pictureScale = scale;
    if (scaleMenu)
        CheckMenuRadioItem(scaleMenu, scaleCommand(1), scaleCommand(maxPictureScale),
                           scaleCommand(scale), MF_BYCOMMAND);
}

// ---- the keyboard help, a window of its own beside the calculator's ------------------------

std::string keyboardHelpText() {
    std::string text =
        "PC key                  Calculator key\r\n"
        "\r\n";
    for (const std::string& line : keyMapLines()) text += line + "\r\n";
    text +=
        "\r\n"
        "A letter, = and Space press the key that shows them in blue:\r\n"
        "press and release Alt (ALPHA), then the letter. Shift and Ctrl\r\n"
        "press nothing; Windows' own key repeat is not used, a held\r\n"
        "arrow key or DEL repeats as on the calculator.\r\n"
        "\r\n"
        "With the Hardware timer (menu Timing) several keys can be\r\n"
        "held at once, as the keypad reads them (2nd with an arrow),\r\n"
        "and F9 held runs the calculator as fast as it goes (turbo).\r\n";
    return text;
}

INT_PTR CALLBACK keyboardHelpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND text = GetDlgItem(dialog, IDC_KEYBOARD_TEXT);
        SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)),
                     FALSE);
        SetWindowTextA(text, keyboardHelpText().c_str());
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY: keyboardHelp = nullptr; return TRUE;
    default: return FALSE;
    }
}

void showKeyboardHelp() {
    if (!keyboardHelp)
        keyboardHelp = CreateDialogParamA(appInstance, resourceName(keyboardHelpId), mainWindow,
                                          keyboardHelpProc, 0);
    if (!keyboardHelp) {
        showError("The keyboard help could not be shown.");
        return;
    }
    ShowWindow(keyboardHelp, SW_SHOW);
    SetForegroundWindow(keyboardHelp);
}

void showAbout() {
    MessageBoxA(mainWindow,
                "Abacore 1.0\n\n"
                "An emulator of the TI-85 graphing calculator, written by the Abacore team.\n\n"
                "Click the keys or type on the PC keyboard (Keyboard help lists the keys). "
                "The window's menu saves or copies the screen and records it as an animated "
                "GIF.",
                "About Abacore", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void addCaptureMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    scaleMenu = CreatePopupMenu();
    if (scaleMenu) {
        for (unsigned scale = minPictureScale; scale <= maxPictureScale; ++scale) {
            char text[40];
            std::snprintf(text, sizeof text, "&%ux (%u x %u)", scale, lcdWidth * scale,
                          lcdHeight * scale);
            AppendMenuA(scaleMenu, MF_STRING, scaleCommand(scale), text);
        }
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, commandSaveScreenshot, "Save screensho&t...\tCtrl+S");
    AppendMenuA(menu, MF_STRING, commandCopyScreen, "Cop&y screen\tCtrl+C");
    AppendMenuA(menu, MF_STRING, commandRecordGif, recordText);
    if (scaleMenu)
        AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(scaleMenu),
                    "Picture si&ze");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, commandKeyboardHelp, "&Keyboard help");
    AppendMenuA(menu, MF_STRING, commandAbout, "A&bout Abacore");
    choosePictureScale(defaultPictureScale);
}

bool onCaptureCommand(UINT command) {
    switch (command & 0xFFF0) {
    case commandSaveScreenshot: saveScreenshot(); return true;
    case commandCopyScreen: copyScreen(); return true;
    case commandRecordGif: toggleRecording(); return true;
    case commandKeyboardHelp: showKeyboardHelp(); return true;
    case commandAbout: showAbout(); return true;
    default: break;
    }
    for (unsigned scale = minPictureScale; scale <= maxPictureScale; ++scale) {
        if ((command & 0xFFF0) == scaleCommand(scale)) {
            choosePictureScale(scale);
            return true;
        }
    }
    return false;
}

bool onShortcut(HWND, UINT virtualKey) {
    switch (virtualKey) {
    case 'S': return onCaptureCommand(commandSaveScreenshot);
    case 'C': return onCaptureCommand(commandCopyScreen);
    case 'G': return onCaptureCommand(commandRecordGif);
    default: return false;
    }
}

// A failed write ends the recording at once; its box waits for the message loop, outside the
// timer's call.
void recordCaptureTick() {
    if (!gifRecordingActive()) return;
    static LcdView view;
    takeLcdView(view, whiteOnBlack);
    if (recordGifView(view)) return;
    recordingError = captureFailureMessage();
    PostMessageA(mainWindow, recordingFailedMessage, 0, 0);
}

bool onCaptureMessage(UINT message) {
    if (message != recordingFailedMessage) return false;
    showRecording();
    showError(recordingError.c_str());
    return true;
}

void finishRecordingOnClose() {
    if (!gifRecordingActive()) return;
    const bool saved = stopGifRecording();
    showRecording();
    if (!saved) showError(captureFailureMessage());
}

bool isKeyboardHelpMessage(MSG& message) {
    return keyboardHelp && IsDialogMessageA(keyboardHelp, &message);
}
