// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The platform's file calls, as the machine files (machine_files.h) make them. Each program
// installs its own at start (frontend/posix for the POSIX programs and the tests,
// frontend/win32 for the Windows program); until then every call fails and no file is touched.
//
// The hooks only make the platform's calls and translate its errors into a FileError; the
// machine files decide what may be read, what may be replaced and what the user is told.

#include <cstddef>
#include <cstdint>

enum class FileError : uint8_t {
    None,          // it worked
    Missing,       // no such file, or a folder of the path does not exist
    Exists,        // the name is taken (an exclusive create)
    NotRegular,    // a folder, a device, a pipe: not a plain file
    AccessDenied,  // this user may not do it
    ReadOnlyDisk,  // the file system is mounted read-only
    DiskFull,      // no room left (or over the quota)
    NameTooLong,   // the name, or a part of it, is longer than the file system allows
    InUse,         // another program holds the file
    DiskError,     // the device reported an input/output error
    Other,         // anything else
};

enum class PathKind : uint8_t { Missing, Regular, Directory, Other };  // Other: device, pipe, ...

// What is under a name, with its links followed (isLink tells whether the name itself is one).
struct PathFacts {
    PathKind kind = PathKind::Missing;
    bool isLink = false;       // the name is a symbolic link (kind is then its target's)
    uint64_t size = 0;         // in bytes, for a regular file
    uint32_t permissions = 0;  // the POSIX permission bits (0777); the Windows host gives 0444
                               // for a read-only file and 0666 for any other
    bool writable = false;     // this user's rights allow writing the file (a read-only disk
                               // is not counted here: it shows when the new file is created)
};

// An open file: a POSIX descriptor or a Windows HANDLE, cast.
using HostFile = intptr_t;

// Passed to createExclusive for a file that replaces none: the platform's default for a new
// file (on POSIX 0666 less the umask).
inline constexpr uint32_t defaultPermissions = 0xFFFFFFFF;

struct FileHost {
    // The characters that end a folder in a path: "/" on POSIX, "\\/:" on Windows.
    const char* folderSeparators;

    // What is under `path` (facts.kind Missing when nothing is). An error only when the
    // question cannot be answered (a folder of the path may not be searched, say).
    FileError (*inspect)(const char* path, PathFacts& facts);
    // The name of the file that the link `path` leads to in the end, into target (capacity
    // bytes, NUL-terminated). Called only for a link to an existing regular file.
    FileError (*resolveLink)(const char* path, char* target, size_t capacity);

    // Opens a regular file for reading. Anything else (a folder, a pipe, a device) is refused
    // with NotRegular without being read and without waiting for a writer.
    FileError (*openForReading)(const char* path, HostFile& file);
    // Reads up to n bytes into buffer; `got` is 0 at the end of the file.
    FileError (*read)(HostFile file, void* buffer, size_t n, size_t& got);

    // Creates the file `path` for writing, only when no file or link of that name exists
    // (Exists otherwise), never following a link. The new file gets exactly `permissions`,
    // or the platform's default for defaultPermissions. It is held until it is closed (see
    // removeAbandoned).
    FileError (*createExclusive)(const char* path, uint32_t permissions, HostFile& file);
    // Writes up to n bytes; `put` says how many went out.
    FileError (*write)(HostFile file, const void* buffer, size_t n, size_t& put);
    // Flushes the file's data to the disk.
    FileError (*sync)(HostFile file);
    FileError (*close)(HostFile file);
    // Moves `from` over `to` in one step: `to` is then the new file whole, or still the old one.
    FileError (*replace)(const char* from, const char* to);
    FileError (*remove)(const char* path);
    // Flushes the folder's entries to the disk, after a replace (nothing to do on Windows).
    FileError (*syncFolder)(const char* folder);

    // A number that another process cannot guess, for the names of temporary files.
    uint32_t (*randomNumber)();

    // Calls visit(name, context) for each entry of the folder (its name without the folder).
    FileError (*listFolder)(const char* folder, void (*visit)(const char* name, void* context),
                            void* context);
    // Removes the regular file `path` (never a link or a folder) only when it was last written
    // at least minimumAgeSeconds ago and no program still holds it as its creator does: the
    // file made by createExclusive is held (locked on POSIX, not shared on Windows) until it
    // is closed, or its process ends. InUse when it is held, Exists when it is too new or no
    // regular file, None when it was removed.
    FileError (*removeAbandoned)(const char* path, uint32_t minimumAgeSeconds);
};

extern FileHost fileHost;

void installFileHost(const FileHost& host);
