// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

FileError fromErrno(int error) {
    switch (error) {
    case 0: return FileError::None;
    case ENOENT:
    case ENOTDIR: return FileError::Missing;
    case EEXIST: return FileError::Exists;
    case EISDIR: return FileError::NotRegular;
    case EACCES:
    case EPERM: return FileError::AccessDenied;
    case EROFS: return FileError::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT: return FileError::DiskFull;
    case ENAMETOOLONG: return FileError::NameTooLong;
    case EBUSY:
    case ETXTBSY: return FileError::InUse;
    case EIO: return FileError::DiskError;
    default: return FileError::Other;
    }
}

FileError lastError() { return fromErrno(errno); }

int descriptor(HostFile file) { return static_cast<int>(file); }

PathKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return PathKind::Regular;
    if (S_ISDIR(mode)) return PathKind::Directory;
    return PathKind::Other;
}

// lstat tells whether the name is a link, stat what it leads to. Write permission is this
// user's (root's too, through the bits): a read-only disk is not counted, it shows when the new
// file is created.
FileError inspect(const char* path, PathFacts& facts) {
    facts = PathFacts{};
    struct stat info;
    if (lstat(path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileError::None : lastError();
    facts.isLink = S_ISLNK(info.st_mode);
    if (facts.isLink && stat(path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileError::None : lastError();  // dangling
    facts.kind = kindOf(info.st_mode);
    facts.size = facts.kind == PathKind::Regular ? static_cast<uint64_t>(info.st_size) : 0;
    facts.permissions = info.st_mode & 0777;
    facts.writable = faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 || errno == EROFS;
    return FileError::None;
}

FileError resolveLink(const char* path, char* target, size_t capacity) {
    char* resolved = realpath(path, nullptr);
    if (!resolved) return lastError();
    size_t length = std::strlen(resolved);
    bool fits = length < capacity;
    if (fits) std::memcpy(target, resolved, length + 1);
    std::free(resolved);
    return fits ? FileError::None : FileError::NameTooLong;
}

// A pipe opened without O_NONBLOCK waits for a writer, and opening some devices acts on them:
// only what stat calls a regular file is opened, and fstat checks what was opened.
FileError openForReading(const char* path, HostFile& file) {
    struct stat info;
    if (stat(path, &info) != 0) return lastError();
    if (!S_ISREG(info.st_mode)) return FileError::NotRegular;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return lastError();
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileError::NotRegular;
    }
    file = fd;
    return FileError::None;
}

FileError readSome(HostFile file, void* buffer, size_t n, size_t& got) {
    got = 0;
    ssize_t result;
    do {
        result = ::read(descriptor(file), buffer, n);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return lastError();
    got = static_cast<size_t>(result);
    return FileError::None;
}

// Created private (0600) and given its bits once it exists, so that the umask does not change
// the old file's bits. The lock marks it as held until it is closed or its process ends (see
// removeAbandoned); a file system without locks leaves the age as the only mark.
FileError createExclusive(const char* path, uint32_t permissions, HostFile& file) {
    bool exact = permissions != defaultPermissions;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exact ? 0600 : 0666);
    if (fd < 0) return lastError();
    flock(fd, LOCK_EX | LOCK_NB);
    if (exact && fchmod(fd, static_cast<mode_t>(permissions & 0777)) != 0) {
        FileError error = lastError();
        ::close(fd);
        unlink(path);
        return error;
    }
    file = fd;
    return FileError::None;
}

FileError writeSome(HostFile file, const void* buffer, size_t n, size_t& put) {
    put = 0;
    ssize_t result;
    do {
        result = ::write(descriptor(file), buffer, n);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return lastError();
    put = static_cast<size_t>(result);
    return FileError::None;
}

FileError sync(HostFile file) {
    return fsync(descriptor(file)) == 0 ? FileError::None : lastError();
}

// Linux releases the descriptor even when close is interrupted; only a real error counts.
FileError closeFile(HostFile file) {
    return ::close(descriptor(file)) == 0 || errno == EINTR ? FileError::None : lastError();
}

FileError replace(const char* from, const char* to) {
    return std::rename(from, to) == 0 ? FileError::None : lastError();
}

FileError removeFile(const char* path) { return unlink(path) == 0 ? FileError::None : lastError(); }

FileError syncFolder(const char* folder) {
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    FileError error = fsync(fd) == 0 ? FileError::None : lastError();
    ::close(fd);
    return error;
}

// The system's random source; should it fail, the process number and the clock still make the
// names of two processes differ (the exclusive create keeps them apart all the same).
uint32_t randomNumber() {
    uint32_t value = 0;
    if (getentropy(&value, sizeof value) == 0) return value;
    static uint32_t counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint32_t>(getpid()) * 2654435761u) ^ static_cast<uint32_t>(now.tv_nsec) ^
           (++counter * 40503u);
}

FileError listFolder(const char* folder, void (*visit)(const char*, void*), void* context) {
    DIR* entries = opendir(folder);
    if (!entries) return lastError();
    while (const dirent* entry = readdir(entries)) visit(entry->d_name, context);
    closedir(entries);
    return FileError::None;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock is taken on a descriptor of its own: it is refused while the creator (this process
// too) holds the file open. Before the removal the name must still lead to the file locked.
FileError removeAbandoned(const char* path, uint32_t minimumAgeSeconds) {
    struct stat named;
    if (lstat(path, &named) != 0) return lastError();
    if (!S_ISREG(named.st_mode)) return FileError::Exists;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (named.st_mtime > now.tv_sec - time_t(minimumAgeSeconds)) return FileError::Exists;
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return lastError();
    FileError result = FileError::Exists;
    struct stat opened, again;
    if (fstat(fd, &opened) == 0 && sameFile(opened, named)) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            result = errno == EWOULDBLOCK ? FileError::InUse : lastError();
        } else if (lstat(path, &again) == 0 && sameFile(again, opened) &&
                   again.st_mtime == named.st_mtime) {
            result = unlink(path) == 0 ? FileError::None : lastError();
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

FileHost posixFileHost() {
    return FileHost{"/",          inspect,         resolveLink,    openForReading,
                    readSome,     createExclusive, writeSome,      sync,
                    closeFile,    replace,         removeFile,     syncFolder,
                    randomNumber, listFolder,      removeAbandoned};
}
