// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/debugging/symbol_file.h"

#include <vector>

#include "debugger/symbols.h"
#include "hardware/file_host.h"

namespace {

// Reads the file whole in blocks of 4096 bytes, parses the text into a table of its own, and
// replaces loadedSymbols only as the last step, after every check has passed.
constexpr size_t largestSymbolFile = 4u << 20;

}  // namespace

bool loadSymbolFile(const std::string& name, std::string& error) {
    const std::string quoted = "the symbol file \"" + name + "\"";
    HostFile file;
    const FileError opened = fileHost.openForReading(name.c_str(), file);
    if (opened == FileError::NotRegular) {
        error = quoted + " is not a plain file";
        return false;
    }
    if (opened != FileError::None) {
        error = "cannot read " + quoted;
        return false;
    }
    std::string text;
    char buffer[4096];
    FileError read = FileError::None;
    for (;;) {
        size_t got = 0;
        read = fileHost.read(file, buffer, sizeof buffer, got);
        // No error and no bytes is the end of the file.
        if (read != FileError::None || got == 0) break;
        text.append(buffer, got);
        // Stops a huge file at most one block past the limit; exactly 4194304 bytes still pass.
        if (text.size() > largestSymbolFile) break;
    }
    // Closed before any result is looked at, so each return below leaves no open file.
    fileHost.close(file);
    if (read != FileError::None) {
        error = "cannot read " + quoted;
        return false;
    }
    if (text.size() > largestSymbolFile) {
        error = quoted + " is larger than 4 MB: no symbol file";
        return false;
    }
    std::vector<std::string> errors;
    SymbolTable table = parseSymbols(text, errors);
    if (!errors.empty()) {
        error = quoted + " has broken lines:";
        // With 23 broken lines, 20 are listed and the message ends in "and 3 more".
        for (size_t i = 0; i < errors.size() && i < 20; ++i) error += "\n  " + errors[i];
        if (errors.size() > 20)
            error += "\n  ... and " + std::to_string(errors.size() - 20) + " more";
        return false;
    }
    loadedSymbols = std::move(table);
    return true;
}
