// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/io_bus.h"

struct PortWrite {
    uint8_t port;
    uint8_t value;
    bool operator==(const PortWrite&) const = default;
};

struct PortStub {
    std::array<uint8_t, 256> inValue{};
    int lastInPort = -1;
    int inCount = 0;
    std::vector<PortWrite> outLog;
    // Called after each OUT has been logged: lets a test act in the middle of a run, as the
    // window thread would (post a request, for instance).
    void (*onOut)(uint8_t port, uint8_t value) = nullptr;
};

extern PortStub portStub;
