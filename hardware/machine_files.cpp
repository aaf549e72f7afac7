// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/machine_files.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "hardware/file_host.h"
#include "hardware/ports.h"
#include "hardware/timing.h"

namespace {

using FileName = std::array<char, fileNameCapacity>;

template <size_t N>
constexpr FileName initialName(const char (&name)[N]) {
    static_assert(N <= fileNameCapacity);
    FileName stored{};
    for (size_t i = 0; i < N; ++i) stored[i] = name[i];
    return stored;
}

FileName romName = initialName(defaultRomFileName);
FileName stateName = initialName(defaultStateFileName);

bool setFileName(FileName& stored, std::string_view name) {
    if (name.size() >= fileNameCapacity || name.find('\0') != std::string_view::npos) return false;
    std::memmove(stored.data(), name.data(), name.size());  // the name may be the stored one
    stored[name.size()] = '\0';
    return true;
}

}  // namespace

const char* romFileName() { return romName.data(); }
const char* stateFileName() { return stateName.data(); }

bool setRomFileName(std::string_view name) { return setFileName(romName, name); }
bool setStateFileName(std::string_view name) { return setFileName(stateName, name); }

void resetMachineFiles() {
    setRomFileName(defaultRomFileName);
    setStateFileName(defaultStateFileName);
}

namespace {

// The first n bytes of a regular file; `exact`: the file must end there.
bool readFileStart(const char* name, void* buffer, size_t n, bool exact) {
    if (!name || !buffer || !*name) return false;
    HostFile file = 0;
    if (fileHost.openForReading(name, file) != FileError::None) return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    FileError error = FileError::None;
    while (done < n && error == FileError::None) {
        size_t got = 0;
        error = fileHost.read(file, bytes + done, n - done, got);
        if (got == 0) break;  // the end of a short file
        done += got;
    }
    if (exact && done == n && error == FileError::None) {
        uint8_t more = 0;
        size_t got = 0;
        error = fileHost.read(file, &more, 1, got);
        if (got != 0) error = FileError::Other;  // longer
    }
    fileHost.close(file);
    return done == n && error == FileError::None;
}

}  // namespace

int readWholeFile(const char* name, void* buffer, size_t n) {
    return readFileStart(name, buffer, n, false) ? 1 : 0;
}

int readFileUpTo(const char* name, void* buffer, size_t capacity, size_t& got) {
    got = 0;
    if (!name || !buffer || !*name) return 0;
    HostFile file = 0;
    if (fileHost.openForReading(name, file) != FileError::None) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    FileError error = FileError::None;
    while (got < capacity && error == FileError::None) {
        size_t part = 0;
        error = fileHost.read(file, bytes + got, capacity - got, part);
        if (part == 0) break;
        got += part;
    }
    fileHost.close(file);
    return error == FileError::None ? 1 : 0;
}

namespace {

constexpr size_t pathCapacity = replacementPathCapacity;
// The new file's name beside the old one: short, so that an old name as long as the file
// system allows still leaves room for it, and never taken over from another saver.
constexpr char temporaryPrefix[] = ".abacore-";
constexpr int temporaryAttempts = 100;

char failureReason[1024] = "";

// MinGW's g++ checks "printf" against the Microsoft runtime's formats and "gnu_printf" against
// the C99 ones that vsnprintf takes there; clang knows only "printf".
#if defined(__MINGW32__) && !defined(__clang__)
#define ABACORE_PRINTF_FORMAT gnu_printf
#else
#define ABACORE_PRINTF_FORMAT printf
#endif

[[gnu::format(ABACORE_PRINTF_FORMAT, 1, 2)]] bool fail(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::vsnprintf(failureReason, sizeof failureReason, format, values);
    va_end(values);
    return false;
}

// The step of a save at which the platform reported an error, for the wording of the reason.
enum class SaveStep { Inspect, Create, Write, Replace };

bool failWith(FileError error, SaveStep step, const char* name) {
    switch (error) {
    case FileError::None:
    case FileError::Other: break;
    case FileError::Missing:
        return fail(step == SaveStep::Replace ? "it or its folder went away during the save"
                                              : "its folder does not exist");
    case FileError::Exists:
        return fail("no new file could be created beside it: every name tried was taken");
    case FileError::NotRegular:
        return fail("%s is not a calculator state file; it was left as it is", name);
    case FileError::AccessDenied:
        switch (step) {
        case SaveStep::Inspect: return fail("this user may not look into its folder");
        case SaveStep::Create: return fail("this user may not create files in its folder");
        case SaveStep::Write: return fail("writing was refused");
        case SaveStep::Replace: return fail("this user may not replace it");
        }
        break;
    case FileError::ReadOnlyDisk: return fail("the disk is read-only");
    case FileError::DiskFull: return fail("the disk is full");
    case FileError::NameTooLong: return fail("the name is too long for the file system");
    case FileError::InUse: return fail("another program is using it");
    case FileError::DiskError: return fail("the disk reported an error");
    }
    failureReason[0] = '\0';
    return false;
}

// The length of the folder part of a path, its last separator included (0: the current folder).
size_t folderLength(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i]; ++i)
        if (std::strchr(fileHost.folderSeparators, path[i])) length = i + 1;
    return length;
}

bool writeAll(HostFile file, const uint8_t* bytes, size_t n, FileError& error) {
    for (size_t done = 0; done < n;) {
        size_t put = 0;
        error = fileHost.write(file, bytes + done, n - done, put);
        if (error != FileError::None) return false;
        if (put == 0) {
            error = FileError::Other;
            return false;
        }
        done += put;
    }
    return true;
}

// A temporary of a save or a recording that was killed before it finished stays behind: the
// next one into the same folder removes those of ours (exactly the prefix and eight hex
// digits) that nothing has written for staleTemporarySeconds and that no saver still holds
// (removeAbandoned), so that one of another program that saves or records there meanwhile is
// never touched.
constexpr uint32_t staleTemporarySeconds = 600;

bool isOurTemporary(const char* name) {
    const size_t prefix = sizeof temporaryPrefix - 1;
    if (std::strncmp(name, temporaryPrefix, prefix) != 0) return false;
    size_t digits = 0;
    for (const char* c = name + prefix; *c; ++c, ++digits)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
    return digits == 8;
}

struct Sweep {
    const char* folder;  // with its last separator, or empty for the current folder
    size_t length;
};

void removeIfStale(const char* name, void* context) {
    if (!isOurTemporary(name)) return;
    const Sweep& sweep = *static_cast<const Sweep*>(context);
    char path[pathCapacity];
    const int n = std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(sweep.length),
                                sweep.folder, name);
    if (n > 0 && size_t(n) < sizeof path) fileHost.removeAbandoned(path, staleTemporarySeconds);
}

void removeStaleTemporaries(const char* target) {
    if (!fileHost.listFolder || !fileHost.removeAbandoned) return;
    Sweep sweep{target, folderLength(target)};
    char folder[pathCapacity] = ".";
    if (sweep.length > 0)
        std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(sweep.length), target);
    fileHost.listFolder(folder, removeIfStale, &sweep);
}

// The new file's name in `target`'s folder, created exclusively. Returns false with the reason
// set; nothing is left behind then.
bool createBeside(FileReplacement& replacement, const char* target, uint32_t permissions) {
    const size_t folder = folderLength(target);
    if (folder + sizeof temporaryPrefix + 8 > sizeof replacement.temporary)
        return failWith(FileError::NameTooLong, SaveStep::Create, replacement.name);
    removeStaleTemporaries(target);
    FileError error = FileError::Exists;
    for (int attempt = 0; attempt < temporaryAttempts && error == FileError::Exists; ++attempt) {
        std::snprintf(replacement.temporary, sizeof replacement.temporary, "%.*s%s%08x",
                      static_cast<int>(folder), target, temporaryPrefix,
                      static_cast<unsigned>(fileHost.randomNumber()));
        error = fileHost.createExclusive(replacement.temporary, permissions, replacement.file);
    }
    if (error != FileError::None) return failWith(error, SaveStep::Create, replacement.name);
    std::snprintf(replacement.target, sizeof replacement.target, "%s", target);
    replacement.open = true;
    return true;
}

// What may stand under the name decides first; the old file is never opened for writing.
// `stateSize` set: an existing file must have exactly that many bytes (0: any size, and the
// reasons do not speak of a state file).
bool startReplacing(FileReplacement& replacement, const char* name, uint64_t stateSize) {
    failureReason[0] = '\0';
    replacement.open = false;
    if (!name || !*name) return false;
    std::snprintf(replacement.name, sizeof replacement.name, "%s", name);
    PathFacts facts;
    FileError error = fileHost.inspect(name, facts);
    if (error != FileError::None) return failWith(error, SaveStep::Inspect, name);

    static char resolved[pathCapacity];
    const char* target = name;
    uint32_t permissions = defaultPermissions;
    const char* notState = " is not a calculator state file; it was left as it is (it is ";
    switch (facts.kind) {
    case PathKind::Missing:
        if (facts.isLink)
            return fail("%s is a link to a file that does not exist; it was left as it is", name);
        break;
    case PathKind::Directory:
        return stateSize ? fail("%s%sa folder)", name, notState)
                         : fail("%s is a folder; it was left as it is", name);
    case PathKind::Other:
        return stateSize ? fail("%s%sa device or a pipe)", name, notState)
                         : fail("%s is a device or a pipe; it was left as it is", name);
    case PathKind::Regular:
        if (stateSize && facts.size != stateSize)
            return fail(
                "%s is not a calculator state file; it was left as it is (it has %llu "
                "bytes; a state file has %llu)",
                name, static_cast<unsigned long long>(facts.size),
                static_cast<unsigned long long>(stateSize));
        if (!facts.writable || (facts.permissions & 0222) == 0)
            return fail("%s is read-only; it was left as it is", name);
        if (facts.isLink) {
            error = fileHost.resolveLink(name, resolved, sizeof resolved);
            if (error != FileError::None) return failWith(error, SaveStep::Inspect, name);
            target = resolved;
        }
        permissions = facts.permissions & 0777;
        break;
    }
    return createBeside(replacement, target, permissions);
}

bool replaceFile(const char* name, const void* buffer, size_t n, uint64_t stateSize) {
    static FileReplacement replacement;
    if (!name || !buffer) {
        failureReason[0] = '\0';
        return false;
    }
    return startReplacing(replacement, name, stateSize) &&
           writeReplacement(replacement, buffer, n) && finishReplacement(replacement);
}

}  // namespace

bool startReplacement(FileReplacement& replacement, const char* name) {
    return startReplacing(replacement, name, 0);
}

bool writeReplacement(FileReplacement& replacement, const void* bytes, size_t n) {
    if (!replacement.open) return false;
    FileError error = FileError::None;
    if (writeAll(replacement.file, static_cast<const uint8_t*>(bytes), n, error)) return true;
    discardReplacement(replacement);
    return failWith(error, SaveStep::Write, replacement.name);
}

// Flushed and closed, then moved over the target in one step.
bool finishReplacement(FileReplacement& replacement) {
    if (!replacement.open) return false;
    FileError error = fileHost.sync(replacement.file);
    const FileError closed = fileHost.close(replacement.file);
    replacement.open = false;
    if (error == FileError::None) error = closed;
    if (error != FileError::None) {
        fileHost.remove(replacement.temporary);
        return failWith(error, SaveStep::Write, replacement.name);
    }
    error = fileHost.replace(replacement.temporary, replacement.target);
    if (error != FileError::None) {
        fileHost.remove(replacement.temporary);
        return failWith(error, SaveStep::Replace, replacement.name);
    }
    // The new entry reaches the disk as well; the old file is gone by now, so a failure here
    // cannot be undone and is not reported.
    static char folderName[pathCapacity];
    const size_t folder = folderLength(replacement.target);
    if (folder == 0) {
        std::strcpy(folderName, ".");
    } else {
        std::snprintf(folderName, sizeof folderName, "%.*s",
                      static_cast<int>(folder > 1 ? folder - 1 : folder), replacement.target);
    }
    fileHost.syncFolder(folderName);
    return true;
}

void discardReplacement(FileReplacement& replacement) {
    if (!replacement.open) return;
    fileHost.close(replacement.file);
    fileHost.remove(replacement.temporary);
    replacement.open = false;
}

int writeWholeFile(const char* name, const void* buffer, size_t n) {
    return replaceFile(name, buffer, n, 0) ? 1 : 0;
}

const char* saveFailureReason() { return failureReason; }

// The patches and the version test of an image in romImage.
static int acceptRomImage() {
    for (const RomPatch& patch : romPatches) romImage[patch.offset] = patch.value;
    return std::memcmp(romImage + versionMarkOffset, versionMark, sizeof versionMark) == 0 ? 1 : -2;
}

int loadRom() {
    if (!readWholeFile(romFileName(), romImage, romSize)) return -1;
    return acceptRomImage();
}

int loadRomImage(const uint8_t* image, size_t size) {
    if (!image || size < romSize) return -1;
    std::memcpy(romImage, image, romSize);
    return acceptRomImage();
}

// The file goes into a buffer of its own first, so that a file that cannot be read whole
// leaves RAM and the latches as they were.
static StateFile incomingState;

int loadState() {
    restartTiming();
    if (readFileStart(stateFileName(), &incomingState, sizeof incomingState, true)) {
        stateImage = incomingState;
        regs = stateImage.registerSlot;
        romPage &= 0x07;  // as OUT 5 would: always one of the eight pages
        return 1;
    }
    resetMachine();
    coldStart = true;
    return 1;
}

void resetMachine() {
    regs.pc = 0x0000;
    regs.sp = 0xF000;
    portLatches() = {0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B};
}

void coldResetMachine() {
    std::memset(&stateImage, 0, sizeof stateImage);
    regs = RegisterBlock{};
    resetMachine();
    coldStart = true;
    onPressCount = 0;
    restartTiming();
}

int saveState() {
    stateImage.registerSlot = regs;
    return writeStateFile(stateFileName(), stateImage);
}

int writeStateFile(const char* name, const StateFile& state) {
    return replaceFile(name, &state, sizeof state, sizeof state) ? 1 : 0;
}
