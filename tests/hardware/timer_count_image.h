// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// tests/hardware/fixtures/timer_count.asm, assembled at build time.

#include <cstddef>
#include <cstdint>

extern const uint8_t timerCountImage[];
extern const std::size_t timerCountImageSize;
