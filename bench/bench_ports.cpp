// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The benchmark runs the core without the calculator's ports: IN reads 0xFF, OUT is ignored.
#include "core/io_bus.h"

uint8_t portIn(uint8_t) { return 0xFF; }
void portOut(uint8_t, uint8_t) {}
