// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/illegal_opcode_report.h"

#include <cstdio>

// Writes 27 fixed characters and up to four hex digits, which with the NUL exactly fill the array.
void formatIllegalOpcodeReport(uint16_t pc, char (&text)[illegalOpcodeReportCapacity]) {
    std::snprintf(text, sizeof text, "Illegal Z80 opcode at PC 0x%x", unsigned(pc));
}
