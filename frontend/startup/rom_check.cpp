// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup/rom_check.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/state_image.h"
#include "hardware/file_host.h"
#include "hardware/machine_files.h"

namespace {

// Decides whether a named file can serve as the ROM image or the state file, and puts the reason
// against it into words. The path is inspected first, and readStart fetches the bytes only from a
// regular file. checkRomFile returns its finding as a RomCheck, whose problem selects the extra
// field that describeRomProblem works into its sentence; loadCheckedRom uses both around loadRom.
// A dropped file is told apart by its first bytes alone. The image and state buffers are static,
// so calls that use the same one must not overlap.
std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

// The version mark as it reads, printable characters as they are and others in hex.
std::string markText(const char (&mark)[4]) {
    bool printable = true;
    // A byte from 0x80 up fails whether char is signed or not: it is either negative or above
    // 0x7E.
    for (char c : mark) printable = printable && c >= 0x20 && c < 0x7F;
    if (printable) return std::string("\"").append(mark, 4).append("\"");
    char hex[16];
    // Going through uint8_t keeps a negative char from widening to eight hex digits. The bytes 00
    // FF 31 30 come out as "00 FF 31 30": 11 characters and the NUL, within the 16.
    std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X", unsigned(uint8_t(mark[0])),
                  unsigned(uint8_t(mark[1])), unsigned(uint8_t(mark[2])),
                  unsigned(uint8_t(mark[3])));
    return std::string("the bytes ") + hex;
}

// The phrase is set into a sentence after "cannot be read: ", so it has no capital and no full
// stop. looking is true when inspecting the path failed, false when opening or reading did; it
// changes only the wording for AccessDenied.
const char* readingFailure(FileError error, bool looking) {
    switch (error) {
    case FileError::AccessDenied:
        return looking ? "this user may not look into its folder" : "this user may not read it";
    case FileError::Missing: return "it went away while it was read";
    case FileError::NameTooLong: return "the name is too long for the file system";
    case FileError::InUse: return "another program is using it";
    case FileError::DiskError: return "the disk reported an error";
    default: return "the system would not read it";
    }
}

// Up to `n` bytes from the start of a regular file; false with the error when reading failed.
bool readStart(const char* name, uint8_t* buffer, size_t n, size_t& got, FileError& error) {
    got = 0;
    HostFile file = 0;
    error = fileHost.openForReading(name, file);
    if (error != FileError::None) return false;
    // One read may give fewer bytes than asked for, so the next goes on at buffer + got, until n
    // bytes are in, an error comes or a read gives nothing. A short file is thus a success with
    // got below n, which the callers have to compare themselves.
    while (got < n) {
        size_t part = 0;
        error = fileHost.read(file, buffer + got, n - got, part);
        if (error != FileError::None || part == 0) break;
        got += part;
    }
    fileHost.close(file);
    return error == FileError::None;
}

}  // namespace

// The file's kind is asked first, so that a pipe or a device is never opened.
RomCheck checkRomFile(const char* name) {
    RomCheck check;
    PathFacts facts;
    FileError error = fileHost.inspect(name, facts);
    if (error != FileError::None) {
        check.problem = RomProblem::Unreadable;
        check.detail = readingFailure(error, true);
        return check;
    }
    if (facts.kind == PathKind::Missing) {
        check.problem = RomProblem::Missing;
        return check;
    }
    if (facts.kind != PathKind::Regular) {
        check.problem = RomProblem::NotAFile;
        return check;
    }
    // Only the bytes that loadRom reads count: a longer file gives its first romSize.
    static uint8_t image[romSize];
    size_t got = 0;
    if (!readStart(name, image, romSize, got, error)) {
        // The path can change between the inspection and the opening, so a NotRegular from the
        // opening still counts as not a file.
        check.problem =
            error == FileError::NotRegular ? RomProblem::NotAFile : RomProblem::Unreadable;
        check.detail = readingFailure(error, false);
    } else if (got < romSize) {
        check.problem = RomProblem::TooShort;
        check.size = got;
    } else if (std::memcmp(image + versionMarkOffset, versionMark, sizeof versionMark) != 0) {
        check.problem = RomProblem::WrongVersion;
        std::memcpy(check.mark, image + versionMarkOffset, sizeof check.mark);
    }
    return check;
}

std::string describeRomProblem(const char* name, const RomCheck& check) {
    switch (check.problem) {
    case RomProblem::None: return "";
    case RomProblem::Missing: return quoted(name) + " does not exist.";
    case RomProblem::NotAFile: return quoted(name) + " is not a file (it is a folder or a device).";
    case RomProblem::Unreadable: return quoted(name) + " cannot be read: " + check.detail + ".";
    case RomProblem::TooShort:
        return quoted(name) + " holds " + std::to_string(check.size) +
               " bytes; a TI-85 ROM image holds " + std::to_string(romSize) + ".";
    case RomProblem::WrongVersion:
        return quoted(name) + " is not a ROM image of version 10.0: at offset 0x328A it reads " +
               markText(check.mark) + " instead of \"10.0\".";
    }
    return "";
}

int loadCheckedRom(std::string& reason) {
    RomCheck check = checkRomFile(romFileName());
    if (check.problem == RomProblem::None) {
        int result = loadRom();
        if (result == 1) return result;
        check = checkRomFile(romFileName());  // it changed in between
        if (check.problem == RomProblem::None) check.problem = RomProblem::Unreadable;
    }
    reason = describeRomProblem(romFileName(), check);
    // Only a wrong version gives -2; every other problem, a missing file included, gives -1. On
    // success reason is left as it was.
    return check.problem == RomProblem::WrongVersion ? -2 : -1;
}

std::string describeUnusableStateFile(const char* name) {
    std::string text = quoted(name);
    PathFacts facts;
    FileError error = fileHost.inspect(name, facts);
    if (error != FileError::None)
        return text.append(" cannot be read: ").append(readingFailure(error, true)).append(".");
    if (facts.kind == PathKind::Missing) return "";
    if (facts.kind != PathKind::Regular)
        return text.append(" is not a calculator state file: it is a folder or a device.");
    const auto wrongSize = [&](uint64_t size) {
        return text.append(" is not a calculator state file: it has ")
            .append(std::to_string(size))
            .append(" bytes, a state file ")
            .append(std::to_string(sizeof(StateFile)))
            .append(".");
    };
    // A longer file is refused by its inspected size, without being opened; a shorter one is found
    // below by the bytes really read.
    if (facts.size > sizeof(StateFile)) return wrongSize(facts.size);
    static StateFile state;
    size_t got = 0;
    if (!readStart(name, reinterpret_cast<uint8_t*>(&state), sizeof state, got, error))
        return text.append(" cannot be read: ").append(readingFailure(error, false)).append(".");
    if (got < sizeof state) return wrongSize(got);
    return "";
}

DroppedFile classifyDroppedFile(const char* name) {
    uint8_t head[sizeof calculatorFileSignature - 1] = {};
    size_t got = 0;
    PathFacts facts;
    FileError error = fileHost.inspect(name, facts);
    if (error == FileError::None && facts.kind == PathKind::Regular)
        readStart(name, head, sizeof head, got, error);
    // A file that cannot be inspected, or gives fewer than the 8 signature bytes, leaves got short
    // and so counts as a RomCandidate; the error itself is not reported here.
    bool signature = got == sizeof head && std::memcmp(head, calculatorFileSignature, got) == 0;
    return signature ? DroppedFile::CalculatorFile : DroppedFile::RomCandidate;
}
