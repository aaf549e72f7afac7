// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/link_files.h"

#include <cstring>

#include "hardware/file_host.h"

#include "link/link_transfer.h"

namespace {

// The texts are fragments that callers put in parentheses after a file name. `Other` breaks out
// instead of returning, so it shares the last text with a value outside the enum.
std::string fileErrorText(FileError error) {
    switch (error) {
    case FileError::None: return "no error";
    case FileError::Missing: return "no such file or folder";
    case FileError::Exists: return "the name is taken";
    case FileError::NotRegular: return "not a plain file";
    case FileError::AccessDenied: return "access denied";
    case FileError::ReadOnlyDisk: return "the disk is read-only";
    case FileError::DiskFull: return "the disk is full";
    case FileError::NameTooLong: return "the name is too long";
    case FileError::InUse: return "another program holds it";
    case FileError::DiskError: return "a disk error";
    case FileError::Other: break;
    }
    return "it cannot be used";
}

// The largest calculator file: a data section of 65535 bytes with its header and checksum.
constexpr uint64_t maxCalculatorFileSize = fileOverhead + 0xFFFF;
constexpr uint64_t grewWhileRead = UINT64_MAX;  // readAll's tooLarge: no size known

// Up to `limit` more bytes of the file onto `bytes`; fewer only at its end.
FileError readUpTo(HostFile file, std::vector<uint8_t>& bytes, size_t limit) {
    uint8_t chunk[4096];
    while (limit > 0) {
        size_t got = 0;
        const FileError error =
            fileHost.read(file, chunk, limit < sizeof chunk ? limit : sizeof chunk, got);
        if (error != FileError::None) return error;
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        limit -= got;
    }
    return FileError::None;
}

// A user's file, read only as far as a calculator file can go: its signature first, then its
// size, then the rest (a byte more than the largest calculator file shows one that grew
// meanwhile). `tooLarge`: the size of a file with the signature that is too large to be one
// (grewWhileRead for one that grew past it while it was read), else 0.
FileError readAll(const char* name, std::vector<uint8_t>& bytes, uint64_t& tooLarge) {
    tooLarge = 0;
    bytes.clear();
    PathFacts facts;
    FileError error = fileHost.inspect(name, facts);
    if (error != FileError::None) return error;
    if (facts.kind == PathKind::Missing) return FileError::Missing;
    if (facts.kind != PathKind::Regular) return FileError::NotRegular;
    HostFile file;
    error = fileHost.openForReading(name, file);
    if (error != FileError::None) return error;
    error = readUpTo(file, bytes, fileSignatureLength);
    const bool signature = bytes.size() == fileSignatureLength &&
                           std::memcmp(bytes.data(), fileSignature, fileSignatureLength) == 0;
    if (error == FileError::None && signature) {
        if (facts.size > maxCalculatorFileSize) {
            tooLarge = facts.size;
        } else {
            error = readUpTo(file, bytes, maxCalculatorFileSize + 1 - bytes.size());
            if (bytes.size() > maxCalculatorFileSize) tooLarge = grewWhileRead;
        }
    }
    fileHost.close(file);
    return error;
}

// A link counts as taken even if its kind is Missing, so a link pointing nowhere is not replaced
// either.
bool nameTaken(const std::string& name) {
    PathFacts facts;
    // A name that cannot be looked at counts as taken: it is not written over.
    return fileHost.inspect(name.c_str(), facts) != FileError::None ||
           facts.kind != PathKind::Missing || facts.isLink;
}

// Writes the bytes into a new file of this name (none may exist): whole and synced, or none.
FileError writeNew(const std::string& name, const std::vector<uint8_t>& bytes) {
    HostFile file;
    FileError error = fileHost.createExclusive(name.c_str(), defaultPermissions, file);
    if (error != FileError::None) return error;
    size_t done = 0;
    // A write may accept fewer bytes than offered; the next round goes on from `done`.
    while (error == FileError::None && done < bytes.size()) {
        size_t put = 0;
        error = fileHost.write(file, bytes.data() + done, bytes.size() - done, put);
        // Success with zero bytes would repeat forever, so it is taken as a full disk.
        if (error == FileError::None && put == 0) error = FileError::DiskFull;
        done += put;
    }
    if (error == FileError::None) error = fileHost.sync(file);
    const FileError closed = fileHost.close(file);
    // Closing can fail too, but an earlier error is the one reported.
    if (error == FileError::None) error = closed;
    // Reached only after the exclusive creation succeeded, so the file removed is the one made
    // here and not somebody else's.
    if (error != FileError::None) fileHost.remove(name.c_str());
    return error;
}

// The handler is a plain function pointer and cannot carry the folder, so armReceiveInto leaves it
// here for receivedHandler.
std::string receiveFolder;

// Received variables that could not be written, oldest first, and the folder of the last of
// them.
std::vector<LinkVariable> unwritten;
std::string unwrittenFolderName;

// Where the file calls take a backslash between folders (Windows), a folder named with
// backslashes takes one before the name; any other folder "/".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char* separators = fileHost.folderSeparators ? fileHost.folderSeparators : "/";
    const char last = folder.back();
    // A folder already ending in a separator gets no second one: "out/" and "X.85p" give
    // "out/X.85p".
    if (std::strchr(separators, last)) return folder + name;
    const bool backslash = std::strchr(separators, '\\') && folder.find('\\') != std::string::npos;
    return folder + (backslash ? "\\" : "/") + name;
}

// Windows' device names: a file named CON, PRN, AUX, NUL, COM0-COM9 or LPT0-LPT9, in any case
// and with any extension, is the device, not a file.
bool isDeviceName(const std::string& base) {
    std::string upper;
    for (char c : base) upper += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 &&
           (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '0' && upper[3] <= '9';
}

// Letters, digits and a few safe marks stay; the rest (the calculator's own characters,
// separators, anything a file system refuses) become "_". A device name takes a "_" after
// it on every platform, so that the file can be copied to Windows as it is.
std::string fileBase(const LinkVariable& v) {
    if (isBackup(v)) return "backup";
    std::string base;
    for (char c : v.name) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        base += safe ? c : '_';
    }
    if (isDeviceName(base)) base += '_';
    return base.empty() ? "variable" : base;
}

// The calculator has sent the variable whole and been told so: a variable that cannot be
// written is kept rather than thrown away.
LinkReport writeOrKeep(const std::string& folder, const LinkVariable& variable) {
    std::string written, reason;
    if (writeReceivedVariable(folder, variable, written, reason))
        return {true, "Received " + printableName(variable) + " as " + written + "."};
    unwritten.push_back(variable);
    unwrittenFolderName = folder;
    return {false, "Received " + printableName(variable) + " but could not write it: " + reason +
                       "; it is kept until it is written or discarded."};
}

LinkReport receivedHandler(const LinkVariable& variable) {
    return writeOrKeep(receiveFolder, variable);
}

}  // namespace

bool readCalculatorFile(const std::string& name, CalculatorFile& file, std::string& reason) {
    std::vector<uint8_t> bytes;
    uint64_t tooLarge = 0;
    const FileError error = readAll(name.c_str(), bytes, tooLarge);
    if (error != FileError::None) {
        reason = name + ": cannot be read (" + fileErrorText(error) + ")";
        return false;
    }
    if (tooLarge) {
        reason = name + ": too large for a calculator file (" +
                 (tooLarge == grewWhileRead ? std::string("it grew while it was read")
                                            : std::to_string(tooLarge) + " bytes") +
                 "; one holds at most " + std::to_string(maxCalculatorFileSize) + ")";
        return false;
    }
    std::string why;
    if (!parseCalculatorFile(bytes, file, why)) {
        reason = name + ": " + why;
        return false;
    }
    return true;
}

// Files are judged one by one: a bad one costs a report, not the transfer. While another transfer
// is under way each name gets its own report and no file is read.
bool armSendFiles(const std::vector<std::string>& names) {
    if (!linkIdle()) {
        for (const std::string& name : names)
            pushLinkReport({false, name + ": not sent, another transfer is under way"});
        return false;
    }
    std::vector<OutgoingVariable> outgoing;
    for (const std::string& name : names) {
        CalculatorFile file;
        std::string reason;
        if (!readCalculatorFile(name, file, reason)) {
            pushLinkReport({false, reason + "; nothing of it is sent."});
            continue;
        }
        // The variables are moved out because `file` ends with this round; the file name goes
        // along as the source shown in the reports.
        for (LinkVariable& v : file.variables) outgoing.push_back({std::move(v), name});
    }
    return !outgoing.empty() && armSend(std::move(outgoing));
}

bool armReceiveInto(const std::string& folder) {
    // Checked before the folder is stored, or variables of a receive already armed would land in
    // the new folder.
    if (!linkIdle()) return false;
    receiveFolder = folder;
    return armReceive(receivedHandler);
}

// With X.85p and X-2.85p present the result is X-3.85p. The numbers stop at 10000, and the name
// returned then may be taken, so the caller has to look once more.
std::string receivedFileName(const std::string& folder, const LinkVariable& variable) {
    const std::string base = fileBase(variable);
    const std::string extension = isBackup(variable) ? ".85b" : extensionForType(variable.type);
    std::string name = joinPath(folder, base + extension);
    for (unsigned n = 2; nameTaken(name) && n < 10000; ++n)
        name = joinPath(folder, base + "-" + std::to_string(n) + extension);
    return name;
}

bool writeReceivedVariable(const std::string& folder, const LinkVariable& variable,
                           std::string& written, std::string& reason) {
    CalculatorFile file{receivedFileComment, {variable}};
    std::vector<uint8_t> bytes;
    // The content does not depend on the file name, so it is built once for all the attempts.
    if (!calculatorFileBytes(file, bytes, reason)) return false;
    // Each attempt asks for a free name again, since another program may take one between the look
    // and the rename.
    for (int attempt = 0; attempt < 3; ++attempt) {
        written = receivedFileName(folder, variable);
        // Still taken here means the numbers ran out or the name cannot be inspected.
        if (nameTaken(written)) break;
        std::string pending = written + ".receiving";
        FileError error = writeNew(pending, bytes);
        if (error == FileError::Exists) {  // a stale one: a name of its own
            pending = written + "." + std::to_string(fileHost.randomNumber()) + ".receiving";
            error = writeNew(pending, bytes);
        }
        if (error != FileError::None) {
            reason = "cannot write " + pending + " (" + fileErrorText(error) + ")";
            return false;
        }
        // The name may have been taken meanwhile: then the next free one.
        if (!nameTaken(written) &&
            fileHost.replace(pending.c_str(), written.c_str()) == FileError::None) {
            // Syncs the folder as well, since the rename is a change to the folder and not to the
            // file. The result is not looked at: the variable is already in place.
            fileHost.syncFolder(folder.empty() ? "." : folder.c_str());
            return true;
        }
        // The temporary file goes before the next attempt, which may use another name.
        fileHost.remove(pending.c_str());
    }
    reason = "cannot create a file for it in " + (folder.empty() ? std::string(".") : folder);
    return false;
}

size_t unwrittenCount() { return unwritten.size(); }

std::vector<std::string> unwrittenNames() {
    std::vector<std::string> names;
    for (const LinkVariable& v : unwritten) names.push_back(printableName(v));
    return names;
}

const std::string& unwrittenFolder() { return unwrittenFolderName; }

size_t writeUnwrittenInto(const std::string& folder) {
    std::vector<LinkVariable> waiting = std::move(unwritten);
    unwritten.clear();
    size_t written = 0;
    for (const LinkVariable& variable : waiting) {
        LinkReport report = writeOrKeep(folder, variable);
        written += report.ok ? 1 : 0;
        pushLinkReport(std::move(report));
    }
    return written;
}

void discardUnwritten() {
    unwritten.clear();
    unwrittenFolderName.clear();
}
