// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calculator's timing in the system menu: Speed (Calculator, 2x, 4x, Unlimited) and Timing
// (Key events (Abacore 1.0), the default, or Hardware timer), each a radio group, remembered in
// the registry (HKCU\Software\Abacore, values Timing and Speed). The speed applies at once;
// the timing restarts the calculator's thread in the new mode, the machine as it stands. The
// title shows a speed other than the calculator's, and "Turbo" while F9 is down.

#include "frontend/win32/win32_program.h"

#include <string>

#include "frontend/input/pc_keyboard.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/timing_session.h"

namespace {

// System-menu identifiers keep their low four bits clear: WM_SYSCOMMAND uses those itself.
constexpr UINT commandSpeedFirst = 0x0410;  // + 0x10 for each speed, in EmulationSpeed order
constexpr UINT commandKeyEvents = 0x0460;
constexpr UINT commandHardware = 0x0470;
constexpr UINT commandStep = 0x10;

constexpr char timingValue[] = "Timing";
constexpr char speedValue[] = "Speed";

struct SpeedEntry {
    EmulationSpeed speed;
    const char* label;
    const char* name;   // in the registry
    const char* title;  // after the caption
};
constexpr SpeedEntry speedEntries[] = {
    {EmulationSpeed::Calculator, "&Calculator", "calculator", ""},
    {EmulationSpeed::Double, "&2x", "2x", " - 2x"},
    {EmulationSpeed::Quadruple, "&4x", "4x", " - 4x"},
    {EmulationSpeed::Unlimited, "&Unlimited", "unlimited", " - Unlimited"},
};

HMENU speedMenu = nullptr;
HMENU timingMenu = nullptr;
std::string shownMark;

UINT speedCommand(size_t at) { return commandSpeedFirst + static_cast<UINT>(at) * commandStep; }

void showChoices() {
    for (size_t at = 0; at < std::size(speedEntries); ++at)
        if (speedEntries[at].speed == emulationSpeed())
            CheckMenuRadioItem(speedMenu, speedCommand(0),
                               speedCommand(std::size(speedEntries) - 1), speedCommand(at),
                               MF_BYCOMMAND);
    CheckMenuRadioItem(timingMenu, commandKeyEvents, commandHardware,
                       timingMode() == TimingMode::Hardware ? commandHardware : commandKeyEvents,
                       MF_BYCOMMAND);
}

}  // namespace

void loadTimingChoices() {
    if (readSetting(timingValue) == "hardware") setTimingMode(TimingMode::Hardware);
    const std::string speed = readSetting(speedValue);
    for (const SpeedEntry& entry : speedEntries)
        if (speed == entry.name) setEmulationSpeed(entry.speed);
}

void addTimingMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    speedMenu = CreatePopupMenu();
    timingMenu = CreatePopupMenu();
    if (!menu || !speedMenu || !timingMenu) return;
    for (size_t at = 0; at < std::size(speedEntries); ++at)
        AppendMenuA(speedMenu, MF_STRING, speedCommand(at), speedEntries[at].label);
    AppendMenuA(timingMenu, MF_STRING, commandKeyEvents, "&Key events (Abacore 1.0)");
    AppendMenuA(timingMenu, MF_STRING, commandHardware, "&Hardware timer");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(speedMenu), "S&peed");
    AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(timingMenu), "T&iming");
    showChoices();
}

bool onTimingCommand(UINT command) {
    for (size_t at = 0; at < std::size(speedEntries); ++at) {
        if (command != speedCommand(at)) continue;
        setEmulationSpeed(speedEntries[at].speed);
        writeSetting(speedValue, speedEntries[at].name);
        showChoices();
        showWindowTitle();
        return true;
    }
    if (command != commandKeyEvents && command != commandHardware) return false;
    const TimingMode mode =
        command == commandHardware ? TimingMode::Hardware : TimingMode::KeyEvents;
    if (!changeTimingMode(mode)) {
        MessageBoxA(mainWindow,
                    "The timing could not be changed: the calculator's thread could "
                    "not be stopped or started again.",
                    windowCaption, MB_OK | MB_ICONERROR);
        return true;
    }
    writeSetting(timingValue, mode == TimingMode::Hardware ? "hardware" : "keys");
    showChoices();
    showWindowTitle();
    InvalidateRect(mainWindow, nullptr, FALSE);
    return true;
}

std::string speedTitleMark() {
    if (timingMode() != TimingMode::Hardware) return "";
    if (turboHeld()) return " - Turbo";
    for (const SpeedEntry& entry : speedEntries)
        if (entry.speed == emulationSpeed()) return entry.title;
    return "";
}

void timingTick() {
    if (speedTitleMark() != shownMark) {
        shownMark = speedTitleMark();
        showWindowTitle();
    }
}
