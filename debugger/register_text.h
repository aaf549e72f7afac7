// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The registers and the instruction at PC as text: the trace's lines and the report of a
// breakpoint hit.

#include <cstddef>

#include "debugger/symbols.h"

// "SZ5H3PNC" with "-" for each clear bit of F.
void formatFlags(unsigned f, char text[9]);

// One trace line: the address (with its ROM page), the bytes, the instruction, the registers
// and the flags, without a newline:
// "0038    F5          PUSH AF              AF=0044 BC=0000 DE=0000 HL=0000 IX=0000 IY=0000
//  SP=FFFE -Z---P--" (one line).
void formatTraceLine(char* text, size_t capacity, const SymbolTable* symbols);

// The register block in two lines (ending with a newline each), then the instruction at PC:
// what a breakpoint hit prints.
void formatRegisterReport(char* text, size_t capacity, const SymbolTable* symbols);
