// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A zlib stream (RFC 1950: deflate with an Adler-32 check) of a block of bytes, made by the
// compressor of stb_image_write (Debian's libstb-dev), which builds for every program. This
// file alone includes stb, as a system header, so that the project's warnings stay on for the
// rest.

#include <cstddef>
#include <cstdint>
#include <vector>

// Empty only when the compressor ran out of memory.
std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size);
