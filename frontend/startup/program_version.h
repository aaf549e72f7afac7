// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The programs' version line ("Abacore 1.0", also the Windows program's caption) and the
// Windows command line's request for it.

#include "resources/version.h"

inline constexpr char programVersionLine[] = "Abacore " ABACORE_VERSION_TEXT;

// True when one of the command line's words (separated by blanks, tabs, line feeds or carriage
// returns) is "--version", in any case. A null text asks for nothing.
bool commandLineAsksForVersion(const char* text);
