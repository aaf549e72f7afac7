// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's version, for the resource script's version block and the programs' --version.
// Plain macros, so that the resource compiler reads them too; CMake checks them against the
// project's version.
#pragma once

#define ABACORE_VERSION_MAJOR 1
#define ABACORE_VERSION_MINOR 0
#define ABACORE_VERSION_TEXT "1.0"
