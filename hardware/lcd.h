// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The LCD: 128 x 64 pixels whose picture is the last 1 KB of RAM (Z80 0xFC00-0xFFFF),
// 16 bytes a row, top row first, the most significant bit leftmost. Called on the window thread
// while the processor runs; the reads are relaxed atomic, so they never make it wait.
// Painters take the picture with copyLcdPicture rather than reading lcdSource's live pointer.

#include <cstdint>

inline constexpr uint32_t lcdWidth = 128;
inline constexpr uint32_t lcdHeight = 64;
inline constexpr uint32_t lcdBytes = lcdWidth * lcdHeight / 8;
inline constexpr uint32_t lcdRamOffset = 0x7C00;

// 1024 zero bytes, shown while the LCD is off.
extern const uint8_t blankScreen[lcdBytes];

// Bit 3 of the port-3 latch.
bool lcdEnabled();

// The display memory itself (a live view into RAM) while the LCD is on, else blankScreen.
const uint8_t* lcdSource();

// Copies the 1024 bytes the LCD shows into destination with relaxed atomic byte loads: those
// at lcdBaseAddress() (hardware/timing.h) while the LCD is on, else blankScreen's. In the
// key-events mode they are lcdSource()'s.
void copyLcdPicture(uint8_t* destination);
