// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/session/recent_files.h"

#include <algorithm>

// Keeps names unique by linear search, either updating a list in place or filtering a stored one
// into a new list.
void rememberRecent(std::vector<std::string>& list, const std::string& name) {
    if (name.empty()) return;
    // Erased before the insert, so reusing a name in a full list pushes none out.
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    list.insert(list.begin(), name);
    if (list.size() > recentCapacity) list.resize(recentCapacity);
}

std::vector<std::string> recentFromSettings(const std::vector<std::string>& stored) {
    std::vector<std::string> list;
    for (const std::string& name : stored) {
        // Counts kept names only, so skipped empties and repeats use no place.
        if (list.size() == recentCapacity) break;
        if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    }
    return list;
}
