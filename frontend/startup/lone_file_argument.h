// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A command line that is one file name and nothing else, as the shell writes it when it opens
// a file with the program ("Open with", an association's "%1", a file dropped on the program's
// icon): the name alone, or in double quotes when it holds blanks. The window program takes
// such a file as a file dropped on its window.
#pragma once

#include <string>

// True, with the name in `name`, when the text (blanks and tabs around it aside) is one name:
// in double quotes with nothing behind the closing one, or unquoted without blanks or quotes.
// The name holds no "/" (a "/" anywhere means the text is the options' form, "/rom:FILE") and
// has 1 to 259 characters. Anything else is false and leaves `name` as it was.
bool loneFileArgument(const char* text, std::string& name);
