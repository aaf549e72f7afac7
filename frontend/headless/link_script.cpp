// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/headless/link_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <deque>
#include <sstream>

#include "frontend/session/emulation_control.h"
#include "link/link_files.h"
#include "link/link_transfer.h"

// Reads the link cable's script lines and options, then arms the transfers as the ticks pass and
// prints their outcomes. A run calls startLink once, linkBeforeTick and linkAfterTick around a
// tick, and finishLink at the end, after which linkFailed gives the verdict. These share the plan,
// the current tick and the index of the next send. A send that is due goes before a receive, which
// is armed only while the link is idle.
const char linkUsage[] = R"(
The link cable (the calculator's side: our test firmware's F1 receives, F2 and F3 send; the
real calculator's LINK menu):
  send FILE at T        script line: send the calculator file's variables (.85p, .85g, .85b,
                        ...) before tick T; a send waits while an earlier transfer runs
  --receive DIR         receive every variable the calculator sends into DIR, one file each,
                        never over an existing one
  --strict-link         exit code 6 when a transfer failed
Each transfer's outcome goes to stderr, one line a variable or reason, "abacore-headless:
link: ..." ("link: failed: ..." for what did not get through). A variable received whole that
its folder cannot take is kept, tried there again at the end of the run, and named as lost
if it still cannot be written. A failed transfer leaves the
exit code as it is unless --strict-link. In deterministic mode the link's timeout (5 s) is
counted in ticks of 50 ms.
)";

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The run's own copy of the options, with the sends sorted by tick; armDue looks only at the front
// one and relies on that order.
LinkOptions plan;
uint32_t currentTick = 0;
// Index of the first send not yet armed. It moves on only when files are handed to the link, so
// what lies from here on at the end was never sent.
size_t nextSend = 0;
bool someTransferFailed = false;

// Milliseconds of calculator time for the link's timeout: with 50 ms ticks, tick 100 reads 5000.
// Widened before the product, which in 32 bits would wrap after tick 85899345.
uint64_t tickClock() { return uint64_t(currentTick) * timerPeriodMilliseconds; }

// Takes reports until none is left; one failure marks the whole run, and only startLink clears the
// mark.
void printReports() {
    for (LinkReport r; takeLinkReport(r);) {
        if (!r.ok) someTransferFailed = true;
        std::fprintf(stderr, "abacore-headless: link: %s%s\n",
                     r.ok ? "" : "failed: ", r.text.c_str());
    }
}

// Arms the sends that are due, or else the receive.
void armDue() {
    pollLink();
    if (nextSend < plan.sends.size() && plan.sends[nextSend].tick <= currentTick) {
        // A receive still waiting makes way for the send. If a transfer keeps the link busy,
        // nextSend stays put and the next tick tries again.
        withdrawReceive();
        if (linkIdle()) {
            // Everything due by now goes out as one batch: with sends at ticks 10, 12 and 30 and a
            // link busy until tick 15, the first two are armed together.
            std::vector<std::string> files;
            for (; nextSend < plan.sends.size() && plan.sends[nextSend].tick <= currentTick;
                 ++nextSend)
                files.push_back(plan.sends[nextSend].file);
            armSendFiles(files);
        }
    }
    // Tried before every tick, so the receive is armed again after a transfer ends. The second
    // test keeps it from taking the link ahead of a send that is still due.
    if (linkIdle() && !plan.receiveFolder.empty() &&
        !(nextSend < plan.sends.size() && plan.sends[nextSend].tick <= currentTick))
        armReceiveInto(plan.receiveFolder);
    printReports();
}

}  // namespace

// True means the line is a send line, not that it is a good one: the caller must also look at
// error, which is empty on success. On false, error is left untouched.
bool parseLinkScriptLine(const std::string& line, LinkOptions& options, std::string& error) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    if (words.empty() || lower(words[0]) != "send") return false;
    error.clear();
    const size_t n = words.size();
    uint32_t tick = 0;
    const std::string& last = words[n - 1];
    auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), tick);
    // The count comes first, so a bare "send" fails here before words[n - 2] is read.
    if (n < 4 || lower(words[n - 2]) != "at" || ec != std::errc() ||
        end != last.data() + last.size()) {
        error = "expected \"send FILE at TICK\": \"" + line + "\"";
        return true;
    }
    std::string file;  // the words between "send" and "at", one blank apart
    for (size_t i = 1; i + 2 < n; ++i) file += (i > 1 ? " " : "") + words[i];
    options.sends.push_back({tick, file});
    return true;
}

// Returns how many arguments were used, 0 if this is no link option. A missing folder still
// returns 1, with error set.
int parseLinkOption(int argc, char** argv, int at, LinkOptions& options, std::string& error) {
    const std::string arg = argv[at];
    error.clear();
    if (arg == "--strict-link") {
        options.strict = true;
        return 1;
    }
    if (arg == "--receive") {
        // An empty folder name is refused because armDue takes an empty receiveFolder to mean that
        // nothing is to be received.
        if (at + 1 >= argc || !*argv[at + 1]) {
            error = "--receive needs a folder";
            return 1;
        }
        options.receiveFolder = argv[at + 1];
        return 2;
    }
    return 0;
}

void startLink(const LinkOptions& options, bool deterministic) {
    plan = options;
    // Stable, so that sends for the same tick keep the order in which they were given.
    std::stable_sort(plan.sends.begin(), plan.sends.end(),
                     [](const SendEvent& a, const SendEvent& b) { return a.tick < b.tick; });
    if (deterministic) installLinkHost({tickClock});
    currentTick = 0;
    nextSend = 0;
    someTransferFailed = false;
}

void linkBeforeTick(uint32_t tick) {
    // Set before armDue, since both the test for due sends and tickClock read it.
    currentTick = tick;
    armDue();
}

void linkAfterTick(uint32_t tick) {
    currentTick = tick;
    // Only collects results; arming waits for the next linkBeforeTick.
    pollLink();
    printReports();
}

// What is still under way ends with the run: a receive not begun quietly, anything else with
// its report; sends never reached are reported too. Received variables that could not be
// written were kept: their folder is tried once more, and what it still cannot take is named
// as lost.
void finishLink() {
    pollLink();
    if (!withdrawReceive()) cancelLink();
    printReports();
    if (unwrittenCount() > 0) {
        writeUnwrittenInto(unwrittenFolder());
        for (LinkReport r; takeLinkReport(r);)  // a failure again is told once, below
            if (r.ok) std::fprintf(stderr, "abacore-headless: link: %s\n", r.text.c_str());
    }
    if (unwrittenCount() > 0) {
        std::string names;
        for (const std::string& name : unwrittenNames())
            names += (names.empty() ? "" : ", ") + name;
        // Set by hand, as the loop above skips failed reports instead of passing them to
        // printReports.
        someTransferFailed = true;
        std::fprintf(stderr,
                     "abacore-headless: link: failed: not written, lost with the run's end: %s "
                     "(received from the calculator; %s could not take them)\n",
                     names.c_str(), unwrittenFolder().c_str());
        discardUnwritten();
    }
    for (; nextSend < plan.sends.size(); ++nextSend) {
        someTransferFailed = true;
        std::fprintf(stderr, "abacore-headless: link: failed: %s: not sent, the run ended first\n",
                     plan.sends[nextSend].file.c_str());
    }
}

// Complete only after finishLink, which adds the cancelled, unwritten and unsent transfers.
bool linkFailed() { return someTransferFailed; }
