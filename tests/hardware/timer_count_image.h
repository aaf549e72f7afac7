#pragma once
// tests/hardware/fixtures/timer_count.asm, assembled at build time.

#include <cstddef>
#include <cstdint>

extern const uint8_t timerCountImage[];
extern const std::size_t timerCountImageSize;
