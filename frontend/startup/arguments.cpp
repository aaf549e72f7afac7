// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/arguments.h"

#include <string>

#include "frontend/text/text_case.h"

// Picks the "/rom:" and "/ram:" arguments out of an argv list and joins them into one line for
// parseCommandLine.
bool isFileOption(const char* argument) {
    return startsWithIgnoringCase(argument, "/rom:") || startsWithIgnoringCase(argument, "/ram:");
}

CommandLineResult applyFileOptions(int count, const char* const* arguments) {
    std::string commandLine;
    // The blank added behind each option ends its value before the next one.
    for (int i = 0; i < count; ++i)
        if (isFileOption(arguments[i])) (commandLine += arguments[i]) += ' ';
    return parseCommandLine(commandLine.c_str());
}
