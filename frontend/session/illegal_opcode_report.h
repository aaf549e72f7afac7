// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The text that reports an illegal opcode: "Illegal Z80 opcode at PC 0x" and the PC in
// lower-case hexadecimal without leading zeros ("...0xa000", "...0x5"). Shared by the Windows
// program's message box and the headless runner's report line.

#include <cstddef>
#include <cstdint>

inline constexpr size_t illegalOpcodeReportCapacity = 32;  // the longest text and its NUL

void formatIllegalOpcodeReport(uint16_t pc, char (&text)[illegalOpcodeReportCapacity]);
