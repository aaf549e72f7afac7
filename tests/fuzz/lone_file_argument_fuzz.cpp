// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// loneFileArgument (frontend/lone_file_argument.h) against its rule. The input is the command
// line (up to its first NUL). A name taken is a piece of the input of 1 to 259 characters with
// no "/", quote or line break, with blanks only when the text was quoted; the input holds no
// "/"; and the name written alone, or in quotes, gives the same name back.
#include <cstring>
#include <string>

#include "frontend/startup/lone_file_argument.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));  // the command line ends at a NUL
    std::string name = "unchanged";
    if (!loneFileArgument(text.c_str(), name)) {
        checkRule(name == "unchanged", "a refused text leaves the name as it was");
        return 0;
    }
    checkRule(text.find('/') == std::string::npos, "a text with a slash is never taken");
    checkRule(!name.empty() && name.size() <= 259, "a name has 1 to 259 characters");
    checkRule(name.find_first_of("/\"\r\n") == std::string::npos,
              "a name holds no slash, quote or line break");
    checkRule(text.find(name) != std::string::npos, "a name is a piece of the text");
    const bool blanks = name.find_first_of(" \t") != std::string::npos;
    std::string again;
    if (!blanks) {
        checkRule(loneFileArgument(name.c_str(), again) && again == name,
                  "a name without blanks, alone, gives itself back");
    }
    const std::string quoted = "\"" + name + "\"";
    again.clear();
    checkRule(loneFileArgument(quoted.c_str(), again) && again == name,
              "a name in quotes gives itself back");
    return 0;
}
