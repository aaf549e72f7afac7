// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The argument lists of the programs that start from argv (the headless runner, the native
// program): the Windows program's "/rom:FILE" and "/ram:FILE" options are accepted there too,
// each an argument of its own, and read exactly as the Windows program reads its command line
// (frontend/startup/command_line.h), so a value still ends at a "/" or a blank.

#include "frontend/startup/command_line.h"

// True when the argument starts with "/rom:" or "/ram:", in any case.
bool isFileOption(const char* argument);

// Applies the file options among the arguments (the others are left to the caller) as one
// command line, in their order; a later one wins.
CommandLineResult applyFileOptions(int count, const char* const* arguments);
