// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The I/O ports as the processor reaches them with IN and OUT. The machine around the
// processor supplies these two functions (the calculator's ports, or a test's stand-in):
// the port number is 8 bits, the upper half of the Z80's I/O address plays no part.

#include <cstdint>

uint8_t portIn(uint8_t port);
void portOut(uint8_t port, uint8_t value);
