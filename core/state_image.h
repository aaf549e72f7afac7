// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The machine image: RAM, the register slot and the six port latches, laid out exactly as the
// 32800-byte state file. RAM and the latches live here permanently (they are the live RAM and
// latches); the register block lives apart and is copied into the slot around a file transfer.

#include <cstdint>

#include "core/registers.h"

inline constexpr uint32_t ramSize = 0x8000;

struct PortLatches {
    uint8_t port6Latch;
    uint8_t port2Latch;
    uint8_t port7Latch;
    uint8_t romPage;     // port 5: the ROM page seen at 0x4000-0x7FFF
    uint8_t keyRowMask;  // port 1: a set bit deselects a keypad row
    uint8_t port3Latch;  // port 3: bit 3 switches the LCD on
};
static_assert(sizeof(PortLatches) == 6);

struct StateFile {
    uint8_t ram[ramSize];  // Z80 addresses 0x8000-0xFFFF
    RegisterBlock registerSlot;
    PortLatches latches;
};
static_assert(sizeof(StateFile) == 32800);
static_assert(offsetof(StateFile, registerSlot) == 0x8000);
static_assert(offsetof(StateFile, latches) == 0x801A);

extern StateFile stateImage;

inline uint8_t (&ram)[ramSize] = stateImage.ram;
inline uint8_t& romPage = stateImage.latches.romPage;
