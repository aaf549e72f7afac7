// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The benchmark workload (bench/workload.asm), assembled at build time. It is loaded at 0x8000;
// the fixed header below is where the harness sets the passes and reads the results.

#include <cstddef>
#include <cstdint>

extern const uint8_t workloadImage[];
extern const std::size_t workloadImageSize;

inline constexpr uint16_t workloadOrigin = 0x8000;
inline constexpr uint16_t workloadPasses = 0x8003;
inline constexpr uint16_t workloadPrimes = 0x8005;
inline constexpr uint16_t workloadCrc = 0x8007;
inline constexpr uint16_t workloadSumOfSquares = 0x8009;
inline constexpr uint16_t workloadFound = 0x800B;
inline constexpr uint8_t workloadDonePort = 0xFF;  // OUT to it marks the end of the run
