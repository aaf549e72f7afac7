// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows file calls of the machine files (hardware/file_host.h): CreateFileA with
// CREATE_NEW for the new file, FlushFileBuffers, and MoveFileExA with MOVEFILE_REPLACE_EXISTING
// and MOVEFILE_WRITE_THROUGH to put it in place. Installed at the start of WinMain.

#define _CRT_RAND_S  // rand_s: random numbers from the system
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/win32/win32_program.h"
#include "hardware/file_host.h"

namespace {

FileError fromError(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return FileError::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return FileError::Missing;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileError::Exists;
    case ERROR_ACCESS_DENIED: return FileError::AccessDenied;
    case ERROR_WRITE_PROTECT: return FileError::ReadOnlyDisk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileError::DiskFull;
    case ERROR_FILENAME_EXCED_RANGE: return FileError::NameTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileError::InUse;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return FileError::DiskError;
    default: return FileError::Other;
    }
}

FileError lastError() { return fromError(GetLastError()); }

HANDLE handleOf(HostFile file) { return reinterpret_cast<HANDLE>(file); }

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opened without access rights, which neither reads nor locks anything: a device name (NUL,
// CON) opens as a character device, a folder with FILE_FLAG_BACKUP_SEMANTICS as a folder.
FileError inspect(const char* path, PathFacts& facts) {
    facts = PathFacts{};
    DWORD attributes = GetFileAttributesA(path);  // of the name itself, a link not followed
    facts.isLink =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    HANDLE file =
        CreateFileA(path, 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileError::None
                                                                              : fromError(error);
    }
    FileError result = FileError::None;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        facts.kind = PathKind::Other;
    } else if (!GetFileInformationByHandle(file, &info)) {
        result = lastError();
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        facts.kind = PathKind::Directory;
    } else {
        facts.kind = PathKind::Regular;
        facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        facts.writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
        facts.permissions = facts.writable ? 0666 : 0444;
    }
    CloseHandle(file);
    return result;
}

// The final name as the system sees it ("\\?\C:\...", which the ANSI calls also take).
FileError resolveLink(const char* path, char* target, size_t capacity) {
    HANDLE file =
        CreateFileA(path, 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    DWORD length = GetFinalPathNameByHandleA(file, target, static_cast<DWORD>(capacity),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    FileError result = length == 0 ? lastError() : FileError::None;
    if (length >= capacity) result = FileError::NameTooLong;
    CloseHandle(file);
    return result;
}

// Opening a device (CON, a COM port) or a pipe does not read from it; GetFileType then tells
// a disk file from them.
FileError openForReading(const char* path, HostFile& file) {
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return FileError::NotRegular;
    }
    file = reinterpret_cast<HostFile>(handle);
    return FileError::None;
}

constexpr size_t largestTransfer = 1u << 30;

FileError readSome(HostFile file, void* buffer, size_t n, size_t& got) {
    DWORD count = 0;
    BOOL done =
        ReadFile(handleOf(file), buffer,
                 static_cast<DWORD>(n < largestTransfer ? n : largestTransfer), &count, nullptr);
    got = count;
    return done ? FileError::None : lastError();
}

// CREATE_NEW fails on any existing name, a link included. A read-only file is never replaced,
// so there are no bits to keep.
FileError createExclusive(const char* path, uint32_t, HostFile& file) {
    HANDLE handle =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    file = reinterpret_cast<HostFile>(handle);
    return FileError::None;
}

FileError writeSome(HostFile file, const void* buffer, size_t n, size_t& put) {
    DWORD count = 0;
    BOOL done =
        WriteFile(handleOf(file), buffer,
                  static_cast<DWORD>(n < largestTransfer ? n : largestTransfer), &count, nullptr);
    put = count;
    return done ? FileError::None : lastError();
}

FileError sync(HostFile file) {
    return FlushFileBuffers(handleOf(file)) ? FileError::None : lastError();
}

FileError closeFile(HostFile file) {
    return CloseHandle(handleOf(file)) ? FileError::None : lastError();
}

FileError replace(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? FileError::None
               : lastError();
}

FileError removeFile(const char* path) { return DeleteFileA(path) ? FileError::None : lastError(); }

// MOVEFILE_WRITE_THROUGH has written the folder's entry already.
FileError syncFolder(const char*) { return FileError::None; }

uint32_t randomNumber() {
    unsigned int value = 0;
    if (rand_s(&value) == 0) return value;
    static uint32_t counter = 0;
    return (GetCurrentProcessId() * 2654435761u) ^ GetTickCount() ^ (++counter * 40503u);
}

FileError listFolder(const char* folder, void (*visit)(const char*, void*), void* context) {
    std::string pattern = folder;
    if (pattern.empty() || !std::strchr("\\/:", pattern.back())) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return lastError();
    do visit(entry.cFileName, context);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return FileError::None;
}

// The file that createExclusive made is shared with nobody while it is open: opening it
// without sharing fails then (InUse). A file nobody holds that is old enough is removed.
FileError removeAbandoned(const char* path, uint32_t minimumAgeSeconds) {
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    bool stale = false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        const uint64_t written = ticks(info.ftLastWriteTime), current = ticks(now);
        stale = current > written && (current - written) / 10000000 >= minimumAgeSeconds;
    }
    CloseHandle(file);
    if (!stale) return FileError::Exists;
    return DeleteFileA(path) ? FileError::None : lastError();
}

}  // namespace

void installWin32FileCalls() {
    installFileHost(FileHost{"\\/:", inspect, resolveLink, openForReading, readSome,
                             createExclusive, writeSome, sync, closeFile, replace, removeFile,
                             syncFolder, randomNumber, listFolder, removeAbandoned});
}
