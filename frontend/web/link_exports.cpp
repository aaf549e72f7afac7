// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's calls for the link cable, on the window programs' link requests
// (frontend/link/link_requests.h): the files to send are put in a page folder under their own
// names first, a receive writes into another, and what arrived is handed to the page to offer
// as downloads. Texts as in web_exports.cpp: valid until the next call that returns one.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/link/link_requests.h"
#include "frontend/web/web_files.h"

namespace {

// In the page's working folder, so that the reports name the files as the user knows them
// ("Sent ABA (aba.85p)", "Received ABA as received/ABA.85p").
constexpr char outgoingFolder[] = ".";
constexpr char receivedFolder[] = "received";

std::string text;
std::vector<std::string> queued;   // paths put for the next send
std::vector<std::string> sending;  // ... and those of the sends armed, removed when they end
std::vector<std::string> received;
std::vector<uint8_t> bytes;

const char* say(std::string words) {
    text = std::move(words);
    return text.c_str();
}

}  // namespace

extern "C" {

// A file for the next send; "" when it was put, else why not.
EMSCRIPTEN_KEEPALIVE const char* abacoreQueueFile(const char* name, const uint8_t* data,
                                                  size_t size) {
    std::string path = putFile(outgoingFolder, name, data, size);
    if (path.empty()) return say("\"" + localName(name) + "\" could not be read.");
    queued.push_back(path);
    return say("");
}

// Sends the queued files in one transfer (dropped 1: a drop, whose files must be calculator
// files); "" when armed, else the text to show.
EMSCRIPTEN_KEEPALIVE const char* abacoreSend(int dropped) {
    std::vector<std::string> names;
    names.swap(queued);
    sending.insert(sending.end(), names.begin(), names.end());
    return say(requestSend(names, dropped ? SendSource::Dropped : SendSource::Chosen));
}

EMSCRIPTEN_KEEPALIVE const char* abacoreReceive() {
    makeFolder(receivedFolder);
    return say(requestReceive(receivedFolder));
}

EMSCRIPTEN_KEEPALIVE void abacoreCancelTransfer() { requestCancel(); }

// What the bar shows of the link: "" when idle, else "sending PROG1 40 %" and the like.
EMSCRIPTEN_KEEPALIVE const char* abacoreLinkText() { return say(linkState().text); }
EMSCRIPTEN_KEEPALIVE int abacoreLinkBusy() { return linkState().busy ? 1 : 0; }

// On the page's tick: the outcome of a transfer that has ended (level in abacoreOutcomeLevel:
// 0 all went, 1 some failed, 2 nothing went), or nullptr. The variables received are then in
// the received folder, abacoreReceivedCount of them.
int outcomeLevel = 0;
EMSCRIPTEN_KEEPALIVE const char* abacorePollTransfer() {
    TransferOutcome outcome;
    if (!pollTransfer(outcome)) return nullptr;
    outcomeLevel = static_cast<int>(outcome.level);
    if (!linkState().busy) {
        for (const std::string& path : sending) std::remove(path.c_str());
        sending.clear();
    }
    received = filesIn(receivedFolder);
    return say(outcome.text);
}
EMSCRIPTEN_KEEPALIVE int abacoreOutcomeLevel() { return outcomeLevel; }

EMSCRIPTEN_KEEPALIVE int abacoreReceivedCount() { return static_cast<int>(received.size()); }
EMSCRIPTEN_KEEPALIVE const char* abacoreReceivedName(int index) {
    return index >= 0 && index < static_cast<int>(received.size()) ? received[index].c_str() : "";
}
// The received file's bytes (abacoreReceivedSize of them), removed from the page's folder.
EMSCRIPTEN_KEEPALIVE const uint8_t* abacoreTakeReceived(int index) {
    bytes.clear();
    if (index < 0 || index >= static_cast<int>(received.size())) return nullptr;
    std::string path = std::string(receivedFolder) + "/" + received[index];
    readFile(path, bytes);
    std::remove(path.c_str());
    return bytes.empty() ? nullptr : bytes.data();
}
EMSCRIPTEN_KEEPALIVE size_t abacoreReceivedSize() { return bytes.size(); }

}  // extern "C"
