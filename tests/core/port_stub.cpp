// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The core's tests run the processor without the calculator's ports: IN reads the values a
// test sets, OUT records what was written. OUT to port 5 also selects the ROM page at
// 0x4000-0x7FFF (low three bits), as the calculator's paging port does, so that paging can be
// tested on the core alone.
#include "tests/core/port_stub.h"

#include "core/state_image.h"

PortStub portStub;

uint8_t portIn(uint8_t port) {
    portStub.lastInPort = port;
    ++portStub.inCount;
    return portStub.inValue[port];
}

void portOut(uint8_t port, uint8_t value) {
    portStub.outLog.push_back({port, value});
    if (port == 5) romPage = value & 7;
    if (portStub.onOut) portStub.onOut(port, value);
}
