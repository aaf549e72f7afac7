// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reads a symbol file (debugger/symbols.h) through the platform's file calls into
// loadedSymbols. A file that cannot be read, is no plain file, is larger than 4 MB or has
// broken lines is refused with a message that names it (and each broken line with its
// number); the symbols loaded before stay then.

#include <string>

bool loadSymbolFile(const std::string& name, std::string& error);
