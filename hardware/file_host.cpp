// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/file_host.h"

namespace {

// Until a program installs its own calls, every file call fails and touches nothing.
FileError noInspect(const char*, PathFacts&) { return FileError::Other; }
FileError noResolve(const char*, char*, size_t) { return FileError::Other; }
FileError noOpen(const char*, HostFile&) { return FileError::Other; }
FileError noRead(HostFile, void*, size_t, size_t& got) {
    // The count is set on failure too, so a caller's loop never adds a stale number.
    got = 0;
    return FileError::Other;
}
FileError noCreate(const char*, uint32_t, HostFile&) { return FileError::Other; }
FileError noWrite(HostFile, const void*, size_t, size_t& put) {
    put = 0;
    return FileError::Other;
}
FileError noFileCall(HostFile) { return FileError::Other; }
FileError noReplace(const char*, const char*) { return FileError::Other; }
FileError noPathCall(const char*) { return FileError::Other; }
// A constant is enough here: noCreate fails with Other, and createBeside draws another name only
// after Exists.
uint32_t noRandom() { return 0; }
FileError noList(const char*, void (*)(const char*, void*), void*) { return FileError::Other; }
FileError noRemove(const char*, uint32_t) { return FileError::Other; }

}  // namespace

// Filled by position, in FileHost's member order; sync and close, or remove and syncFolder, share
// a signature, so swapping them would still compile.
FileHost fileHost{"/",        noInspect,  noResolve,  noOpen,     noRead,
                  noCreate,   noWrite,    noFileCall, noFileCall, noReplace,
                  noPathCall, noPathCall, noRandom,   noList,     noRemove};

// Copies the pointers, not the separator text, which must outlive its use. The assignment takes no
// lock, so no other thread may be making file calls meanwhile.
void installFileHost(const FileHost& host) { fileHost = host; }
