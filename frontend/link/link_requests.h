// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The link cable as a window program offers it: files to send (chosen in a dialog or dropped on
// the window), a receive into a folder, Cancel, the title's mark of the transfer under way and
// the one message that tells how a transfer (with the files refused before it) ended. On top of
// link/link_files.h and link/link_transfer.h, through the program's file calls; window thread
// only. The program calls pollTransfer on its timer and shows each outcome it returns.

#include <cstddef>
#include <string>
#include <vector>

enum class SendSource { Chosen, Dropped };

// Arms one transfer of the files' variables, in order. A dropped file that can be read but
// does not start with "**TI85**" is refused (the window takes no ROM image by a drop); any file
// that cannot be read or is no valid calculator file is refused by the reader. The refusals
// come with the transfer's outcome (alone, when nothing was left to send). A receive that the
// calculator has not begun is taken back for a send, not for refusals alone. Returns "" when the
// request was taken, else the text to show at once: another transfer is under way and nothing
// was armed, or (with one under way) the refusals of dropped files, the transfer left alone.
std::string requestSend(const std::vector<std::string>& names, SendSource source);

// Arms receiving into `folder` until the calculator's transfer ends. Returns "" when armed,
// else the text to show: the folder is missing, is no folder or cannot be written into, or
// another transfer is under way.
std::string requestReceive(const std::string& folder);

// Ends the armed or running transfer: a receive the calculator has not begun quietly, anything
// else with its outcome ("cancelled" and what did get through).
void requestCancel();

// What the window shows of the link: whether a transfer is armed or running, whether it is a
// receive the calculator has not begun (Send may take it back), and the text for the title.
struct LinkState {
    bool busy;
    bool waitingReceive;
    std::string text;  // "sending PROG1 40 %"; "" when idle
};
LinkState linkState();

// The window's title: the program's caption, " - REC" while recording, then " - " and the
// link's text while a transfer is armed ("Abacore 1.0 - REC - sending PROG1 40 %").
std::string windowTitle(const char* caption, bool recording);

// How a transfer ended, for one message box: a heading, one line per report, and whether
// everything went through.
enum class OutcomeLevel { AllWell, SomeFailed, NothingWent };
struct TransferOutcome {
    OutcomeLevel level = OutcomeLevel::AllWell;
    std::string text;
    // Received variables that could not be written are kept in memory (link/link_files.h); the
    // text then ends with the question, and the window offers another folder (writeUnwritten),
    // the same folder again, or discarding them (after discardQuestion).
    bool unwrittenKept = false;
};

// The timer's work: polls the link; true with the outcome once the link is idle and reports
// wait (a finished transfer, files refused before one).
bool pollTransfer(TransferOutcome& outcome);

// Writes the kept variables into `folder`, checked as a receive's folder is: the outcome.
TransferOutcome writeUnwritten(const std::string& folder);
// The confirmation asked before the kept variables are discarded, and the discarding.
std::string discardQuestion();
void discardUnwrittenVariables();

// The file names of an open dialog's multiple selection as Windows returns it with
// OFN_EXPLORER | OFN_ALLOWMULTISELECT: a single full name, or the folder and then the names in
// it, each ended by a zero and the list by a second zero. `capacity` bounds the reading (a
// buffer without its final zeros is read to its end).
std::vector<std::string> splitFileSelection(const char* buffer, size_t capacity);
