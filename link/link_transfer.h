// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The link cable as the window thread drives it: arm a transfer, watch it, cancel it, read
// what became of it. The transfer itself runs on the emulation thread, inside the calculator's
// port-7 accesses (link/link_engine.h); the cable is attached only while a transfer is armed
// or running, so that firmware touching port 7 for other reasons sees the bare latch.
//
// Every function here runs on the window thread (the thread that owns the front end; the
// headless runner's main thread). A program calls pollLink on its timer: it ends a transfer
// whose calculator has stopped answering for linkTimeoutMilliseconds of host time (even one
// that never touches port 7 again), collects a finished one and turns it into reports.
//
// Sending: the computer announces each variable (VAR); the calculator, in its receive mode,
// answers CTS (the data follows), SKIP (the next variable follows) or EXIT (nothing more is
// sent). Receiving: the calculator sends from its LINK menu; every variable is accepted.

#include <cstdint>
#include <string>
#include <vector>

#include "link/link_variable.h"

struct LinkHost {
    // A monotonic clock in milliseconds (any origin).
    uint64_t (*milliseconds)();
};
// Installs the clock; until then the standard library's steady clock is used.
void installLinkHost(const LinkHost& host);

inline constexpr uint32_t linkTimeoutMilliseconds = 5000;

// A variable to send and where it came from (a file name, for the reports).
struct OutgoingVariable {
    LinkVariable variable;
    std::string source;
};

// One line about a finished transfer: what was sent or received, or why not.
struct LinkReport {
    bool ok;
    std::string text;
};

struct LinkProgress {
    bool busy;  // a transfer is armed or running
    bool sending;
    bool started;      // the calculator has answered (receiving: has begun to send)
    std::string name;  // the variable on the cable ("" before the first)
    uint32_t percent;  // of that variable's data
};

// True when no transfer is armed or running.
bool linkIdle();

// Arms sending the variables, in this order, in one transfer. False (and nothing armed) when a
// transfer is already armed or there is nothing to send.
bool armSend(std::vector<OutgoingVariable> variables);

// Arms receiving until the calculator's EOT. Each variable received whole is handed to
// `received` (on the window thread, from pollLink, once the transfer has ended), which returns
// the report for it; nullptr keeps them for takeReceivedVariables. False when a transfer is
// already armed.
using ReceivedHandler = LinkReport (*)(const LinkVariable& variable);
bool armReceive(ReceivedHandler received);

// Ends the armed or running transfer at once: the cable detaches, what was received whole is
// kept, a report says "cancelled". Nothing when idle.
void cancelLink();

// Takes back a receive that the calculator has not begun: no report. True when one was.
bool withdrawReceive();

// The timer's work: timeouts, and collecting a finished transfer.
void pollLink();

LinkProgress linkProgress();

// The reports of finished transfers, oldest first.
bool takeLinkReport(LinkReport& report);
// Adds a report of the caller's (a file refused before any transfer, say).
void pushLinkReport(LinkReport report);

// The variables the last receive kept (with no handler), emptied by the call.
std::vector<LinkVariable> takeReceivedVariables();

// The link as at program start: no transfer armed (an armed one is dropped without a report,
// its cable detached), no reports, no variables kept, the engine idle with its counters at
// zero, the standard library's clock. For tests and tools, never while an emulation thread
// runs.
void resetLink();
