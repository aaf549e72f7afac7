// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/link/link_requests.h"

#include <cstdint>
#include <cstring>

#include "hardware/file_host.h"
#include "link/link_files.h"
#include "link/link_transfer.h"

namespace {

constexpr char signature[] = "**TI85**";

enum class Direction { Sending, Receiving };
// Set when a request is taken, and read by pollTransfer to word the outcome's headings.
Direction direction = Direction::Sending;
// Changes only the heading of the next outcome, not its level; each newly taken request and each
// outcome given by pollTransfer clears it.
bool cancelRequested = false;

// Joins names as a sentence does: "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// True when the file can be read and its first bytes are not the signature: a file that cannot
// be read at all is left to the reader, whose reason names what is wrong.
bool readableButNoCalculatorFile(const std::string& name) {
    PathFacts facts;
    // Only a regular file is opened; a folder or a missing name goes on to the reader like an
    // unreadable file.
    if (fileHost.inspect(name.c_str(), facts) != FileError::None || facts.kind != PathKind::Regular)
        return false;
    HostFile file;
    if (fileHost.openForReading(name.c_str(), file) != FileError::None) return false;
    // sizeof counts the closing zero, so one less leaves the eight characters to compare.
    char head[sizeof signature - 1] = {};
    size_t have = 0;
    FileError error = FileError::None;
    // A read may give fewer bytes than asked for, so reading goes on until the head is full, the
    // file ends (got is 0) or an error comes.
    while (have < sizeof head) {
        size_t got = 0;
        error = fileHost.read(file, head + have, sizeof head - have, got);
        if (error != FileError::None || got == 0) break;
        have += got;
    }
    fileHost.close(file);
    // A file shorter than the signature, even an empty one, counts as no calculator file; a read
    // error does not.
    return error == FileError::None &&
           (have < sizeof head || std::memcmp(head, signature, sizeof head) != 0);
}

std::string droppedRefusal(const std::string& name) {
    return name +
           ": not a calculator file (it does not start with \"**TI85**\"); nothing of it is sent. "
           "Only "
           "calculator files (programs, variables, groups, backups: .85p, .85n, ..., .85g, .85b) "
           "can be "
           "dropped on the calculator; its ROM image is named on the command line (/rom:FILE).";
}

// As the received files' names are made (link/link_files.cpp).
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char* separators = fileHost.folderSeparators ? fileHost.folderSeparators : "/";
    if (std::strchr(separators, folder.back())) return folder + name;
    // A backslash is added only where the host takes it as a separator and the folder already uses
    // one: "C:\calc" becomes "C:\calc\NAME", while "C:/calc" becomes "C:/calc/NAME".
    const bool backslash = std::strchr(separators, '\\') && folder.find('\\') != std::string::npos;
    return folder + (backslash ? "\\" : "/") + name;
}

std::string fileErrorWords(FileError error) {
    switch (error) {
    case FileError::AccessDenied: return "access denied";
    case FileError::ReadOnlyDisk: return "the disk is read-only";
    case FileError::DiskFull: return "the disk is full";
    case FileError::NameTooLong: return "the name is too long";
    case FileError::Missing: return "it does not exist";
    case FileError::DiskError: return "a disk error";
    default: return "it cannot be used";
    }
}

// The folder exists and takes a new file: one is made there and removed again, so that a
// receive never ends with the calculator's variables sent for nothing. `nothing` ends the text
// ("nothing is received").
std::string folderProblem(const std::string& folder, const std::string& nothing) {
    PathFacts facts;
    const FileError looked = fileHost.inspect(folder.c_str(), facts);
    if (looked != FileError::None)
        return "The folder " + folder + " cannot be used (" + fileErrorWords(looked) +
               "): " + nothing + ".";
    // A missing folder can also come back as a successful inspection with the kind Missing, so it
    // is tested apart from the error.
    if (facts.kind == PathKind::Missing)
        return "The folder " + folder + " does not exist: " + nothing + ".";
    if (facts.kind != PathKind::Directory) return folder + " is not a folder: " + nothing + ".";
    // Starting from Exists lets the loop run. Only a name already taken is tried again, with a new
    // random number and at most three times; any other error ends the loop and is told.
    FileError error = FileError::Exists;
    for (int attempt = 0; attempt < 3 && error == FileError::Exists; ++attempt) {
        const std::string probe =
            joinPath(folder, ".abacore-write-check-" + std::to_string(fileHost.randomNumber()));
        HostFile file;
        // Exclusive creation fails on an existing file, so the removal below touches only the file
        // made here.
        error = fileHost.createExclusive(probe.c_str(), defaultPermissions, file);
        if (error == FileError::None) {
            fileHost.close(file);
            fileHost.remove(probe.c_str());
        }
    }
    if (error != FileError::None)
        return "The folder " + folder + " cannot be written into (" + fileErrorWords(error) +
               "): " + nothing + ". Choose another folder.";
    return "";
}

const char busyAdvice[] =
    " Wait for it to end, or end it with Cancel transfer in the window's menu.";

// The question that ends every outcome while received variables wait to be written.
std::string unwrittenQuestion() {
    // Called only while unwrittenCount is above zero, as the sentence needs at least one name.
    const std::vector<std::string> names = unwrittenNames();
    const bool several = names.size() > 1;
    return listed(names) + (several ? " are" : " is") +
           " kept in memory, not written yet: choose another folder for " +
           (several ? "them" : "it") + ", or try " + unwrittenFolder() + " again.";
}

// One box's outcome of the reports: the heading for all well, some failed or nothing went.
TransferOutcome outcomeOf(const std::vector<LinkReport>& reports, const char* allWell,
                          const char* someFailed, const char* nothing) {
    size_t good = 0;
    std::string lines;
    for (const LinkReport& report : reports) {
        good += report.ok ? 1 : 0;
        lines += (lines.empty() ? "" : "\n") + report.text;
    }
    TransferOutcome outcome;
    std::string heading;
    // With three reports, three good ones give AllWell, one or two SomeFailed, none NothingWent.
    // An empty list would count as all well, since 0 equals its size.
    if (good == reports.size()) {
        outcome.level = OutcomeLevel::AllWell;
        heading = cancelRequested ? "The transfer was cancelled." : allWell;
    } else {
        outcome.level = good == 0 ? OutcomeLevel::NothingWent : OutcomeLevel::SomeFailed;
        // A cancel replaces the heading alone: the level still follows the count, and the lines
        // below still tell what got through.
        heading = cancelRequested ? "The transfer was cancelled." : good > 0 ? someFailed : nothing;
    }
    outcome.text = heading + "\n\n" + lines;
    if (outcome.level != OutcomeLevel::AllWell) outcome.text += "\n\nThe calculator keeps running.";
    // Asked when the outcome is made, so after writeUnwrittenInto it tells whether anything is
    // still left over.
    outcome.unwrittenKept = unwrittenCount() > 0;
    if (outcome.unwrittenKept) outcome.text += "\n\n" + unwrittenQuestion();
    return outcome;
}

}  // namespace

std::string requestSend(const std::vector<std::string>& names, SendSource source) {
    if (names.empty()) return "";
    std::vector<std::string> sent, refusals;
    for (const std::string& name : names) {
        // Only dropped files are tested here; those chosen in a dialog go straight to the reader,
        // whatever they begin with.
        if (source == SendSource::Dropped && readableButNoCalculatorFile(name))
            refusals.push_back(droppedRefusal(name));
        else sent.push_back(name);
    }
    // Nothing to send: a transfer armed or running stays as it is, and the refusal is told now.
    if (sent.empty() && !linkIdle()) {
        std::string text;
        for (const std::string& refusal : refusals) text += (text.empty() ? "" : "\n") + refusal;
        return text;
    }
    // This must come before the next idle test: a receive that could be taken back leaves the link
    // idle for this send, while any other transfer keeps it busy and the request is turned down.
    if (!sent.empty()) withdrawReceive();
    if (!linkIdle())
        return "Another transfer is under way: " + listed(names) +
               (names.size() > 1 ? " are" : " is") + " not sent." + busyAdvice;
    // Refusals join the link's reports, so pollTransfer shows them together with the transfer's
    // own. When nothing is left to send the link stays idle, and the next poll gives them alone as
    // NothingWent.
    for (std::string& refusal : refusals) pushLinkReport({false, std::move(refusal)});
    direction = Direction::Sending;
    cancelRequested = false;
    if (!sent.empty()) armSendFiles(sent);  // what it refuses comes with the outcome
    return "";
}

std::string requestReceive(const std::string& folder) {
    // Tested before the folder, so that no trial file is made while a transfer is under way.
    if (!linkIdle())
        return std::string("Another transfer is under way: nothing is received.") + busyAdvice;
    std::string problem = folderProblem(folder, "nothing is received");
    if (!problem.empty()) return problem;
    direction = Direction::Receiving;
    cancelRequested = false;
    armReceiveInto(folder);
    return "";
}

void requestCancel() {
    // A receive that can be withdrawn ends right here, without cancelRequested being set; with an
    // idle link withdrawReceive is not even called.
    if (linkIdle() || withdrawReceive()) return;
    // Set before the link is cancelled, so that the outcome's heading tells of it.
    cancelRequested = true;
    cancelLink();
}

LinkState linkState() {
    const LinkProgress progress = linkProgress();
    // The second value, waitingReceive, is true only for a busy link that is not sending and has
    // not started.
    LinkState state{progress.busy, progress.busy && !progress.sending && !progress.started, ""};
    if (!progress.busy) return state;
    const std::string percent = std::to_string(progress.percent) + " %";
    if (progress.sending)
        state.text = progress.started ? "sending " + progress.name + " " + percent
                                      : "sending " + progress.name + ", waiting for the calculator";
    else if (!progress.started) state.text = "receiving, waiting for the calculator";
    else
        state.text =
            progress.name.empty() ? "receiving" : "receiving " + progress.name + " " + percent;
    return state;
}

std::string windowTitle(const char* caption, bool recording) {
    std::string title = caption;
    if (recording) title += " - REC";
    const LinkState state = linkState();
    if (state.busy) title += " - " + state.text;
    return title;
}

bool pollTransfer(TransferOutcome& outcome) {
    pollLink();
    // Reports are left waiting while the link is busy, so that a whole transfer ends in one
    // message.
    if (!linkIdle()) return false;
    std::vector<LinkReport> reports;
    // Takes reports until none is left; one left behind would turn up in a later outcome.
    for (LinkReport report; takeLinkReport(report);) reports.push_back(std::move(report));
    if (reports.empty()) return false;
    const bool sending = direction == Direction::Sending;
    const char* allWell = sending ? "Sent to the calculator." : "Received from the calculator.";
    const char* nothing = sending ? "Nothing was sent to the calculator."
                                  : "Nothing was received from the calculator.";
    outcome = outcomeOf(reports, allWell, "Not everything went through.", nothing);
    // Cleared only now, since outcomeOf has just read it for the heading.
    cancelRequested = false;
    return true;
}

TransferOutcome writeUnwritten(const std::string& folder) {
    const std::string problem = folderProblem(folder, "nothing is written");
    // The problem becomes a single failed report, so 0 of 1 is good and the last heading is the
    // one used. Nothing has been written, and the kept variables are offered again in the same
    // text.
    if (!problem.empty()) return outcomeOf({{false, problem}}, "", "", "Nothing was written.");
    // Its results come back as link reports, which are collected at once here instead of by
    // pollTransfer.
    writeUnwrittenInto(folder);
    std::vector<LinkReport> reports;
    for (LinkReport report; takeLinkReport(report);) reports.push_back(std::move(report));
    return outcomeOf(reports, "The received variables are written.", "Not everything was written.",
                     "Nothing was written.");
}

std::string discardQuestion() {
    // Taken from the names still kept, so this is to be asked before discardUnwrittenVariables.
    const std::vector<std::string> names = unwrittenNames();
    return "Discard " + listed(names) + "? " + (names.size() > 1 ? "They were" : "It was") +
           " received from the calculator but not written into any file; the calculator still "
           "has " +
           (names.size() > 1 ? "them" : "it") + ", to send again.";
}

void discardUnwrittenVariables() { discardUnwritten(); }

std::vector<std::string> splitFileSelection(const char* buffer, size_t capacity) {
    std::vector<std::string> parts;
    size_t at = 0;
    // An empty part ends the list: after a name's zero is stepped over, a second zero stops the
    // loop. An empty buffer gives no names.
    while (at < capacity && buffer[at] != '\0') {
        size_t end = at;
        while (end < capacity && buffer[end] != '\0') ++end;
        parts.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    // A single part is already a full name and is returned unchanged.
    if (parts.size() <= 1) return parts;
    std::vector<std::string> names;
    // Part 0 is the folder: "C:\calc", "A.85p" and "B.85p" give "C:\calc\A.85p" and
    // "C:\calc\B.85p".
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& folder = parts[0];
        // A drive's root such as "C:\" already ends with its separator and gets no second one.
        const bool ends = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
        names.push_back(folder + (ends ? "" : "\\") + parts[i]);
    }
    return names;
}
