#include "link/link_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "link/link_transfer.h"

namespace {

bool standardRead(const char* name, std::vector<uint8_t>& bytes) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool standardExists(const char* name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

bool standardWrite(const char* name, const uint8_t* bytes, size_t count) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes, 1, count, file) == count;
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(name);
    return ok;
}

bool standardRename(const char* from, const char* to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

void standardRemove(const char* name) { std::remove(name); }

LinkFileHost fileHost{standardRead, standardExists, standardWrite, standardRename, standardRemove};

std::string receiveFolder;

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// Letters, digits and a few safe marks stay; the rest (the calculator's own characters,
// separators, anything a file system refuses) become "_".
std::string fileBase(const LinkVariable& v) {
    if (isBackup(v)) return "backup";
    std::string base;
    for (char c : v.name) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        base += safe ? c : '_';
    }
    return base.empty() ? "variable" : base;
}

LinkReport receivedHandler(const LinkVariable& variable) {
    std::string written, reason;
    if (writeReceivedVariable(receiveFolder, variable, written, reason))
        return {true, "Received " + printableName(variable) + " as " + written + "."};
    return {false, "Received " + printableName(variable) + " but could not write it: " + reason + "."};
}

}  // namespace

void installLinkFileHost(const LinkFileHost& host) { fileHost = host; }

bool readCalculatorFile(const std::string& name, CalculatorFile& file, std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!fileHost.readFile(name.c_str(), bytes)) {
        reason = name + ": cannot be read";
        return false;
    }
    std::string why;
    if (!parseCalculatorFile(bytes, file, why)) {
        reason = name + ": " + why;
        return false;
    }
    return true;
}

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
        for (LinkVariable& v : file.variables) outgoing.push_back({std::move(v), name});
    }
    return !outgoing.empty() && armSend(std::move(outgoing));
}

bool armReceiveInto(const std::string& folder) {
    if (!linkIdle()) return false;
    receiveFolder = folder;
    return armReceive(receivedHandler);
}

std::string receivedFileName(const std::string& folder, const LinkVariable& variable) {
    const std::string base = fileBase(variable);
    const std::string extension = isBackup(variable) ? ".85b" : extensionForType(variable.type);
    std::string name = joinPath(folder, base + extension);
    for (unsigned n = 2; fileHost.fileExists(name.c_str()) && n < 10000; ++n)
        name = joinPath(folder, base + "-" + std::to_string(n) + extension);
    return name;
}

bool writeReceivedVariable(const std::string& folder, const LinkVariable& variable,
                           std::string& written, std::string& reason) {
    CalculatorFile file{receivedFileComment, {variable}};
    std::vector<uint8_t> bytes;
    if (!calculatorFileBytes(file, bytes, reason)) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        written = receivedFileName(folder, variable);
        if (fileHost.fileExists(written.c_str())) break;
        const std::string pending = written + ".receiving";
        if (!fileHost.writeFile(pending.c_str(), bytes.data(), bytes.size())) {
            fileHost.removeFile(pending.c_str());
            reason = "cannot write " + pending;
            return false;
        }
        // The name may have been taken meanwhile: then the next free one.
        if (!fileHost.fileExists(written.c_str()) && fileHost.renameFile(pending.c_str(), written.c_str()))
            return true;
        fileHost.removeFile(pending.c_str());
    }
    reason = "cannot create a file for it in " + (folder.empty() ? std::string(".") : folder);
    return false;
}
