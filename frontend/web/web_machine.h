// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The page's calculator: which firmware runs, the state it starts from and the state it gives
// back, with the checks and the words of the other programs. Files live in the page's own
// memory (a folder of emscripten's in-memory file system) under the names the user's files
// had, so that the messages name them as the user knows them; nothing leaves the page unless
// the page hands it out.

#include <cstddef>
#include <cstdint>
#include <string>

// The name the state is kept under: the demo's and a ROM's are never mixed up.
inline constexpr char demoStateName[] = "Demo-stat.bin";
inline constexpr char romStateName[] = "Ti85stat.bin";

// Sets up the machine files in the page's folder; once, before anything else.
void prepareWebMachine();

// Checks `size` bytes, given as the file `name`, as a ROM image; empty when they are one,
// otherwise the sentence that names the file and the reason (the other programs' check).
std::string checkRomBytes(const char* name, const uint8_t* bytes, size_t size);

// Starts the firmware afresh or from `state` (32800 bytes; nullptr or a size other than a
// state file's: afresh): the built-in test firmware when `rom` is nullptr, else the ROM image
// `rom`, the file `romName` (checked first with checkRomBytes). Returns the sentence for the
// user ("" when the start went as asked); a state that cannot be used is named and the
// calculator starts afresh.
std::string startWebMachine(const uint8_t* rom, size_t romSize, const char* romName,
                            const uint8_t* state, size_t stateSize, const char* stateName);

// Whether a calculator runs (a start succeeded).
bool webMachineRunning();
// Whether it runs the demo firmware.
bool webMachineIsDemo();

// The state as the desktop programs' state file holds it, 32800 bytes, into `out`; false when
// no calculator runs.
bool webStateBytes(uint8_t* out);

// Checks the bytes as the desktop programs check a state file named `name`, and when they are
// one, makes them the running calculator's state. Returns "" when taken, else the sentence
// naming the file and why it was refused (the calculator runs on unchanged).
std::string loadWebState(const char* name, const uint8_t* bytes, size_t size);
