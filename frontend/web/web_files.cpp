// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/web/web_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "hardware/machine_files.h"

// Moves bytes between memory and files through POSIX calls and stdio. putFile passes its name
// through localName, so the target lies directly inside the given folder: "a/b.bin" becomes
// "b.bin", while "a/" and ".." both become "file". Failures come back as false, an empty path or
// an empty list.
std::string localName(const char* name) {
    std::string text = name ? name : "";
    size_t slash = text.find_last_of('/');
    if (slash != std::string::npos) text = text.substr(slash + 1);
    std::string clean;
    for (char c : text)
        if (c != '\0' && clean.size() < 200) clean += c;
    if (clean.empty() || clean == "." || clean == "..") clean = "file";
    return clean;
}

bool makeFolder(const char* folder) {
    std::string path;
    for (const char* c = folder; *c; ++c) {
        // An absolute path starts with a slash while path is still empty, so no mkdir is tried for
        // the root. The results are ignored because mkdir also fails on a folder that exists; the
        // stat at the end decides.
        if (*c == '/' && !path.empty()) mkdir(path.c_str(), 0700);
        path += *c;
    }
    mkdir(path.c_str(), 0700);
    struct stat facts;
    return stat(folder, &facts) == 0 && S_ISDIR(facts.st_mode);
}

std::string putFile(const char* folder, const char* name, const uint8_t* bytes, size_t size) {
    std::string path =
        (std::string(folder) == "." ? "" : std::string(folder) + "/") + localName(name);
    // The old file is gone even if the write below then fails.
    unlink(path.c_str());
    return writeWholeFile(path.c_str(), bytes, size) == 1 ? path : "";
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return !bytes.empty();
}

std::vector<std::string> filesIn(const char* folder) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder);
    if (!directory) return names;
    while (dirent* entry = readdir(directory)) {
        struct stat facts;
        std::string path = std::string(folder) + "/" + entry->d_name;
        // This also drops "." and "..", which are directories.
        if (stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}
