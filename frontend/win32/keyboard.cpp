// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PC keyboard on the main window: Windows virtual keys translated into the portable key
// map's PcKeys (frontend/input/key_map.h), pressed and released through
// frontend/input/pc_keyboard.h by virtual key, as the native program does by key code.
//
// - Keys that type a character (the digits and the signs) are known by the character they type
//   on the user's layout with the modifiers held (VkKeyScanA), so that Shift+9 on a US layout
//   is "(" and not 9; the keypad's keys and the letters by their virtual keys (a letter in
//   either case).
// - Windows' own auto-repeat (bit 30 of lParam: the key was down already) is ignored: the key
//   tracker repeats the arrows and DEL by its own rule.
// - Alt (WM_SYSKEYDOWN and WM_SYSKEYUP) is ALPHA when it is pressed and let go alone
//   (pc_keyboard.h's Alt rule). Alt with another key is Windows' own (those keys go to
//   DefWindowProcA: Alt+F4 closes, Alt+Space opens the system menu) and presses nothing, so
//   that opening the menu to take a screenshot does not change the calculator's screen. Alt's
//   release never opens the menu.
// - With Control held (but not with AltGr, which Windows reports as Control and Alt) no key is
//   pressed: the keys belong to the program's shortcuts (Ctrl+S, Ctrl+C, Ctrl+G).

#include <cstdint>

#include "frontend/input/key_map.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/win32/win32_program.h"

namespace {

struct VirtualKeyBinding {
    UINT virtualKey;
    PcKey pcKey;
};

// The keys that type no character, and the keypad's, whatever the layout.
constexpr VirtualKeyBinding fixedBindings[] = {
    {VK_RETURN, PcKey::Enter},    {VK_BACK, PcKey::Backspace}, {VK_ESCAPE, PcKey::Escape},
    {VK_DELETE, PcKey::Delete},   {VK_TAB, PcKey::Tab},        {VK_SHIFT, PcKey::Shift},
    {VK_CONTROL, PcKey::Control}, {VK_MENU, PcKey::Alt},       {VK_HOME, PcKey::Home},
    {VK_SPACE, PcKey::Space},     {VK_F1, PcKey::F1},          {VK_F2, PcKey::F2},
    {VK_F3, PcKey::F3},           {VK_F4, PcKey::F4},          {VK_F5, PcKey::F5},
    {VK_F6, PcKey::F6},           {VK_F7, PcKey::F7},          {VK_F8, PcKey::F8},
    {VK_F9, PcKey::F9},           {VK_F10, PcKey::F10},        {VK_F11, PcKey::F11},
    {VK_F12, PcKey::F12},         {VK_UP, PcKey::Up},          {VK_DOWN, PcKey::Down},
    {VK_LEFT, PcKey::Left},       {VK_RIGHT, PcKey::Right},    {VK_NUMPAD0, PcKey::Digit0},
    {VK_NUMPAD1, PcKey::Digit1},  {VK_NUMPAD2, PcKey::Digit2}, {VK_NUMPAD3, PcKey::Digit3},
    {VK_NUMPAD4, PcKey::Digit4},  {VK_NUMPAD5, PcKey::Digit5}, {VK_NUMPAD6, PcKey::Digit6},
    {VK_NUMPAD7, PcKey::Digit7},  {VK_NUMPAD8, PcKey::Digit8}, {VK_NUMPAD9, PcKey::Digit9},
    {VK_ADD, PcKey::Plus},        {VK_SUBTRACT, PcKey::Minus}, {VK_MULTIPLY, PcKey::Asterisk},
    {VK_DIVIDE, PcKey::Slash},    {VK_DECIMAL, PcKey::Period}, {VK_SEPARATOR, PcKey::Comma},
};

struct CharacterBinding {
    char character;
    PcKey pcKey;
};

// The characters the map knows that a key types, the letters apart.
constexpr CharacterBinding characterBindings[] = {
    {'0', PcKey::Digit0},    {'1', PcKey::Digit1},     {'2', PcKey::Digit2}, {'3', PcKey::Digit3},
    {'4', PcKey::Digit4},    {'5', PcKey::Digit5},     {'6', PcKey::Digit6}, {'7', PcKey::Digit7},
    {'8', PcKey::Digit8},    {'9', PcKey::Digit9},     {'+', PcKey::Plus},   {'-', PcKey::Minus},
    {'*', PcKey::Asterisk},  {'/', PcKey::Slash},      {'^', PcKey::Caret},  {'=', PcKey::Equals},
    {'(', PcKey::ParenLeft}, {')', PcKey::ParenRight}, {',', PcKey::Comma},  {'.', PcKey::Period},
};

// The modifiers as VkKeyScanA gives them in its high byte.
constexpr unsigned withShift = 1, withControl = 2, withAlt = 4;

unsigned modifiersHeld() {
    return (GetKeyState(VK_SHIFT) < 0 ? withShift : 0) |
           (GetKeyState(VK_CONTROL) < 0 ? withControl : 0) |
           (GetKeyState(VK_MENU) < 0 ? withAlt : 0);
}

bool pcKeyFor(UINT virtualKey, unsigned modifiers, PcKey& pcKey) {
    for (const VirtualKeyBinding& binding : fixedBindings) {
        if (binding.virtualKey == virtualKey) {
            pcKey = binding.pcKey;
            return true;
        }
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (modifiers & (withControl | withAlt)) return false;  // AltGr types something else
        pcKey = static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (virtualKey - 'A'));
        return true;
    }
    for (const CharacterBinding& binding : characterBindings) {
        const SHORT typed = VkKeyScanA(binding.character);
        if (typed == -1) continue;  // the layout has no key for it
        const auto key = static_cast<UINT>(typed & 0xFF);
        const auto needed = static_cast<unsigned>((typed >> 8) & 0x07);
        if (key == virtualKey && needed == modifiers) {
            pcKey = binding.pcKey;
            return true;
        }
    }
    return false;
}

bool isRepeat(LPARAM lParam) { return (lParam & (1 << 30)) != 0; }

}  // namespace

// A press ends a mouse press first (the later press wins), so that the mouse's moves and
// release no longer touch the key the keyboard holds.
bool onKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const auto virtualKey = static_cast<UINT>(wParam);
    if (virtualKey >= physicalKeyCount) return false;
    if (virtualKey != VK_MENU) altInterrupted();
    const unsigned modifiers = modifiersHeld();
    if ((modifiers & (withControl | withAlt)) == withControl) {
        return !isRepeat(lParam) && onShortcut(window, virtualKey);
    }
    PcKey pcKey{};
    if (!pcKeyFor(virtualKey, modifiers, pcKey)) return false;
    if (keyIndexForPcKey(pcKey) >= keyCount && pcKey != turboPcKey) return false;
    if (isRepeat(lParam) || physicalKeyHeld(virtualKey)) return true;
    if (GetCapture() == window) ReleaseCapture();  // WM_CAPTURECHANGED releases the mouse's key
    return physicalKeyPressed(virtualKey, pcKey);
}

bool onKeyUp(WPARAM wParam) { return physicalKeyReleased(static_cast<UINT>(wParam)); }

// Of the keys held with Alt only Alt itself is the calculator's.
bool onSysKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    if (wParam != VK_MENU) {
        altInterrupted();
        return false;
    }
    if (!isRepeat(lParam)) altPressed();
    return true;
}

bool onSysKeyUp(WPARAM wParam) {
    if (wParam != VK_MENU) return false;
    altReleased();
    return true;  // not on to DefWindowProcA, which would open the menu
}

void cancelAltAlone() { altInterrupted(); }

void releaseKeyboardKeys() { forgetPcKeys(); }
