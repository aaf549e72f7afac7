/*
 * Examines files by name before they are used. checkRomFile tests a ROM image in stages, from
 * existence through reading to the version mark, and stops at the first problem;
 * describeRomProblem turns that result into a sentence, using the detail, size or mark stored for
 * that problem. classifyDroppedFile reads only a file's first bytes to tell a calculator file from
 * a possible ROM.
 */
#include "frontend/rom_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/memory.h"
#include "hardware/machine_files.h"

namespace {

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

// The version mark as it reads, printable characters as they are and others in hex.
std::string markText(const char (&mark)[4]) {
    std::string text;
    bool printable = true;
    // Bytes from 0x80 fail either way: a signed char is negative, an unsigned one is above the
    // limit.
    for (char c : mark) printable = printable && c >= 0x20 && c < 0x7F;
    // The mark has no terminator, so its length is given.
    if (printable) return "\"" + std::string(mark, 4) + "\"";
    char hex[16];
    // Without the uint8_t cast a signed 0xF3 would print as FFFFFFF3.
    std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X", unsigned(uint8_t(mark[0])),
                  unsigned(uint8_t(mark[1])), unsigned(uint8_t(mark[2])),
                  unsigned(uint8_t(mark[3])));
    return std::string("the bytes ") + hex;
}

}  // namespace

RomCheck checkRomFile(const char* name) {
    RomCheck check;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(name, error);
    // Tested ahead of error, which a missing file may set as well.
    if (status.type() == std::filesystem::file_type::not_found) {
        check.problem = RomProblem::Missing;
        return check;
    }
    if (error) {
        check.problem = RomProblem::Unreadable;
        check.detail = error.message();
        return check;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        check.problem = RomProblem::NotAFile;
        return check;
    }
    // Cleared so that an older error is not reported; if fopen sets none, EIO stands in.
    errno = 0;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        check.problem = RomProblem::Unreadable;
        check.detail = std::strerror(errno ? errno : EIO);
        return check;
    }
    // Only the bytes that loadRom reads count: a longer file gives its first romSize.
    static uint8_t image[romSize];
    // The static image keeps bytes from an earlier call, so the mark is compared only after a full
    // read.
    size_t got = std::fread(image, 1, romSize, file);
    bool failed = std::ferror(file) != 0;
    // Saved at once, as fclose may change errno.
    int readError = errno;
    std::fclose(file);
    if (failed) {
        check.problem = RomProblem::Unreadable;
        check.detail = std::strerror(readError ? readError : EIO);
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
    case RomProblem::None:
        return "";
    case RomProblem::Missing:
        return quoted(name) + " does not exist.";
    case RomProblem::NotAFile:
        return quoted(name) + " is not a file (it is a folder or a device).";
    case RomProblem::Unreadable:
        return quoted(name) + " cannot be read: " + check.detail + ".";
    case RomProblem::TooShort:
        return quoted(name) + " holds " + std::to_string(check.size) +
               " bytes; a TI-85 ROM image holds " + std::to_string(romSize) + ".";
    case RomProblem::WrongVersion:
        return quoted(name) + " is not a ROM image of version 10.0: at offset 0x328A it reads " +
               markText(check.mark) + " instead of \"10.0\".";
    }
    return "";
}

DroppedFile classifyDroppedFile(const char* name) {
    char head[sizeof calculatorFileSignature - 1] = {};
    size_t got = 0;
    std::error_code error;
    // Opening a pipe could wait for a writer, so only regular files are opened.
    if (std::filesystem::is_regular_file(name, error)) {
        if (std::FILE* file = std::fopen(name, "rb")) {
            got = std::fread(head, 1, sizeof head, file);
            std::fclose(file);
        }
    }
    // The count must match too, so a file shorter than the signature, or one that could not be
    // read, is a RomCandidate.
    bool signature = got == sizeof head && std::memcmp(head, calculatorFileSignature, got) == 0;
    return signature ? DroppedFile::CalculatorFile : DroppedFile::RomCandidate;
}
