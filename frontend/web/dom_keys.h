// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The browser's keyboard: a KeyboardEvent's `key` (what the key types now, "Enter", "a", "(")
// as the PcKey of the portable key map (frontend/input/key_map.h). The page numbers the
// physical keys (the events' `code`) itself, for pairing a release with its press.

#include <cstdint>
#include <optional>
#include <string_view>

#include "frontend/input/key_map.h"

// The PcKey that `key` types; nothing for a key the key map does not know.
std::optional<PcKey> pcKeyForDomKey(std::string_view key);
