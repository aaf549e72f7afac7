// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The calculator's two files: the ROM image (read once, patched, its version checked) and the
// state file (RAM, the register block and the six port latches, exactly 32800 bytes).
// All of it runs on the window thread while no emulation thread runs. The platform's file
// calls come from hardware/file_host.h, which the program installs first.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hardware/file_host.h"

inline constexpr size_t fileNameCapacity = 260;  // a name of at most 259 characters and a NUL
inline constexpr char defaultRomFileName[] = "Ti85rom.bin";
inline constexpr char defaultStateFileName[] = "Ti85stat.bin";

const char* romFileName();    // defaultRomFileName until a setter changes it
const char* stateFileName();  // defaultStateFileName until a setter changes it

// The one place that takes a file name: a name of fewer than fileNameCapacity characters
// without a NUL byte (an empty one too) becomes the ROM image's or the state file's name, and
// the call returns true; any other leaves the name as it was and returns false.
bool setRomFileName(std::string_view name);
bool setStateFileName(std::string_view name);
// The default file names again, as at program start. For tests and tools, never while an
// emulation thread runs.
void resetMachineFiles();

// 1 when exactly n bytes were read (a longer file gives its first n), else 0. Only a regular
// file is read: a folder, a pipe or a device gives 0 at once, without waiting for a writer.
int readWholeFile(const char* name, void* buffer, size_t n);
// 1 when the file could be read: its first bytes, up to `capacity`, are in `buffer` and `got`
// says how many (a file longer than capacity fills it: read capacity + 1 to tell). 0 when it
// could not be opened or read; only a regular file is read, as by readWholeFile.
int readFileUpTo(const char* name, void* buffer, size_t capacity, size_t& got);
// 1 when all n bytes were written, else 0 (and saveFailureReason says why). An existing name
// must be a regular file that this user may write (a link to one is followed: its target is
// replaced, the link stays). The bytes go to a new file of a name of its own in the same folder
// (created exclusively, never through a link), flushed to the disk and then moved over the old
// file in one step; it keeps the old file's permission bits. A failure leaves the old file as
// it was and removes the new one.
int writeWholeFile(const char* name, const void* buffer, size_t n);

// A file written in pieces and put in place whole when it is complete, as writeWholeFile puts
// its bytes (for a recording that grows as it runs): startReplacement applies writeWholeFile's
// rules to the name and creates the new file beside it; writeReplacement adds bytes;
// finishReplacement flushes it and moves it over the name in one step; discardReplacement
// removes it, leaving the name as it was. Each returns false with saveFailureReason set when
// it fails, and the new file is gone then (a failed write discards it). Until
// finishReplacement, nothing stands under the name but what stood there before. Window thread.
inline constexpr size_t replacementPathCapacity = 4096;  // a link's target may be this long
struct FileReplacement {
    bool open = false;  // started and neither finished nor discarded
    HostFile file = 0;
    char name[replacementPathCapacity] = "";       // as given, for the reasons
    char target[replacementPathCapacity] = "";     // the file replaced (a link's target)
    char temporary[replacementPathCapacity] = "";  // the new file's own name
};
bool startReplacement(FileReplacement& replacement, const char* name);
bool writeReplacement(FileReplacement& replacement, const void* bytes, size_t n);
bool finishReplacement(FileReplacement& replacement);
void discardReplacement(FileReplacement& replacement);

struct RomPatch {
    uint32_t offset;
    uint8_t value;
};
inline constexpr RomPatch romPatches[] = {{0x0141, 0x39}, {0x0149, 0x01}, {0x0158, 0x01}};
inline constexpr uint32_t versionMarkOffset = 0x328A;
inline constexpr char versionMark[4] = {'1', '0', '.', '0'};

// 1 ready; -1 the file was not read in full (missing, short, or not a regular file); -2 the
// version mark is not "10.0".
int loadRom();
// The same for an image the program carries (the built-in test firmware): -1 when it holds
// fewer than romSize bytes (it is not read), else its first romSize bytes as loadRom takes them.
int loadRomImage(const uint8_t* image, size_t size);
// Always 1: the machine is ready, from the state file or from a cold reset. A file that cannot
// be read whole (a pipe or a device included), or is not exactly 32800 bytes long (the save's
// rule: a longer file is no state file either, the ROM image given by mistake, say), changes
// nothing but what the cold reset sets (and coldStart).
int loadState();
// The cold reset values: PC 0, SP 0xF000, latches 00 00 0F 01 00 0B.
void resetMachine();
// The machine as a first start without a state file finds it, for a start afresh while the
// program runs: RAM and the registers cleared, the cold reset values, coldStart set and the ON
// key's cold-start reads counted from 0.
void coldResetMachine();
// 1 when the state file was written whole, else 0; the previous file survives a failure. As
// writeWholeFile, and an existing file that is not exactly 32800 bytes long is not a state file:
// it is left as it is and the save fails.
int saveState();
// saveState's rules for any state file name and state: an existing file that is not exactly
// 32800 bytes long is left as it is and the save fails.
struct StateFile;
int writeStateFile(const char* name, const StateFile& state);
// Why the last saveState, writeWholeFile or replacement step failed, for the user, to follow
// the file's name: a phrase such as "the disk is full", "its folder does not exist" or, naming
// the file as it was given, "NAME is not a calculator state file; it was left as it is (it is
// a folder)" (for a file other than the state file "NAME is a folder; it was left as it is").
// Empty when no particular reason is known, and after a save that worked.
const char* saveFailureReason();
