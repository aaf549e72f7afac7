// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headless runner's link cable: `send FILE at T` script lines, --receive DIR and
// --strict-link, and the transfers themselves, run from the runner's ticks. Kept apart from
// the key script and the option parser.
//
//   send FILE at T     arm sending FILE's variables before tick T; a send waits while an
//                      earlier transfer runs, and takes back a receive the calculator has not
//                      begun
//   --receive DIR      keep a receive armed into DIR whenever no transfer runs
//   --strict-link      a transfer that failed (a report line starting "link: failed") gives
//                      exit code 6
// Each transfer's outcome goes to stderr, one line a variable or reason:
//   abacore-headless: link: sent PROG1 (prog1.85p).      (ok lines start with the text itself)

#include <cstdint>
#include <string>
#include <vector>

struct SendEvent {
    uint32_t tick;
    std::string file;
};

struct LinkOptions {
    std::vector<SendEvent> sends;  // in tick order once sorted
    std::string receiveFolder;     // empty: no receive
    bool strict = false;
};

// A script line: false when it is no link line. When it is, `error` is empty or says what is
// wrong with it.
bool parseLinkScriptLine(const std::string& line, LinkOptions& options, std::string& error);

// An option: returns the number of arguments it took (0 when it is no link option); `error`
// says what is wrong with its value.
int parseLinkOption(int argc, char** argv, int at, LinkOptions& options, std::string& error);

// The options' text for --help.
extern const char linkUsage[];

// The runner's calls: once before the first tick (deterministic: the link's clock follows the
// ticks), before each tick's timer and after it, and at the end.
void startLink(const LinkOptions& options, bool deterministic);
void linkBeforeTick(uint32_t tick);
void linkAfterTick(uint32_t tick);
void finishLink();
// True when some transfer failed.
bool linkFailed();
