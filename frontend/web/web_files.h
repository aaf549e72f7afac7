// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The page's folders in emscripten's in-memory file system: the user's files put there under
// their own names (so that messages name them as the user knows them), and files made there
// (received variables, captures) handed back whole. Nothing here reaches the user's disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A user's file name as a name in a page folder: its last part, without NUL and "/", at most
// 200 characters ("file" when nothing is left).
std::string localName(const char* name);

// Makes the folder (and its parents); true when it exists afterwards.
bool makeFolder(const char* folder);

// Puts the bytes under folder/localName(name) (the name alone for the folder "."), replacing
// what stood there; the path, or "" when they could not be written.
std::string putFile(const char* folder, const char* name, const uint8_t* bytes, size_t size);

// The whole file into `bytes`; false when it cannot be read or is empty.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);

// The names of the regular files in the folder, sorted.
std::vector<std::string> filesIn(const char* folder);
