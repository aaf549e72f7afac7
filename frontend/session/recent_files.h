// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The lists of files a window program offers again (its recent ROM images and states): the
// newest first, each name once, at most recentCapacity names.

#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t recentCapacity = 5;

// `name` put first in `list` (taken from where it stood, if it was there); the oldest names
// beyond recentCapacity dropped. An empty name changes nothing.
void rememberRecent(std::vector<std::string>& list, const std::string& name);

// A list as read back from the settings: the empty names and the repeats dropped, the first
// recentCapacity names kept.
std::vector<std::string> recentFromSettings(const std::vector<std::string>& stored);
