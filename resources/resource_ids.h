// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Identifiers of the program's resources, shared by abacore.rc and the Windows program.
// Plain macros, so that the resource compiler reads them too.
#pragma once

#define IDB_SKIN 102                  // the calculator picture, 231 x 463, 8 bits per pixel
#define IDI_ABACORE 103               // the program's icon, 16, 32 and 48 pixels square, 16 colours
#define IDD_SAVE_PROMPT 106           // "Save calculator state?" with Yes, No and Cancel
#define IDD_KEYBOARD_HELP 107         // the PC keys and the calculator keys they press
#define IDC_KEYBOARD_TEXT 1001        // ... its text
#define IDD_ILLEGAL_OPCODE_OFFER 108  // after the illegal-opcode report: Reset, Load state or Close
#define IDC_OFFER_RESET 1101          // ... its Reset calculator button
#define IDC_OFFER_LOAD 1102           // ... its Load state... button
