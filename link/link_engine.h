// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The computer's end of the link cable as it runs on the emulation thread: the bit handshake,
// driven by the calculator's port-7 reads and writes (hardware/ports.h calls computerEnd's
// functions inside each IN and OUT), the packets, and the manual transfer protocol in both
// directions. Nothing here allocates, locks or waits.
//
// Ownership: linkPhase says who may touch the transfer's data (the job, the store, the
// records and the outcome below).
//   LinkIdle      the window thread (it sets up a job, then stores LinkRunning and attaches
//                 the cable);
//   LinkRunning   nobody is inside: the emulation thread enters a step with a compare-exchange
//                 to LinkStepping, the window thread takes the transfer over (cancel, timeout)
//                 with a compare-exchange to LinkEnded;
//   LinkStepping  the emulation thread, for one port access; it leaves with LinkRunning, or
//                 with LinkEnded when the transfer is over (and detaches the cable);
//   LinkEnded     the window thread again: it reads the outcome and the records, then stores
//                 LinkIdle.
// The emulation thread never waits for the window thread; the window thread waits at most for
// one step to end.
//
// The handshake: a byte goes least significant bit first; for each bit the sender pulls red
// (0) or white (1), the receiver acknowledges on the other line, the sender releases, the
// receiver releases. This end starts a bit only once the calculator has read both lines high
// since the last change (a release the calculator never saw would stall it). A transfer ends
// between bytes, when neither end pulls a line.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "hardware/ports.h"
#include "link/link_variable.h"

enum LinkPhase : int32_t { LinkIdle, LinkRunning, LinkStepping, LinkEnded };
extern std::atomic<int32_t> linkPhase;

// Bumped by every change of the handshake; the window thread's timeout watches it.
extern std::atomic<uint32_t> linkActivity;
// The transfer's place: the item (sending) or record (receiving) in the upper 32 bits, the
// bytes of its data moved so far in the lower.
extern std::atomic<uint64_t> linkProgressWord;

// The far end that hardware/ports.h calls while the cable is attached.
extern const LinkCableEnd computerEnd;

// A resent packet after this many ERR answers ends the transfer.
inline constexpr uint32_t maxResends = 3;

// ---- the job (written by the window thread while LinkIdle)

enum class ItemState : uint8_t { Pending, Sent, Skipped, OutOfMemory, Refused };

struct SendItem {
    const uint8_t* header;  // VAR data
    uint8_t headerLength;
    uint8_t partCount;
    const uint8_t* parts[3];
    uint16_t partLengths[3];
    ItemState state;  // written by the emulation thread
};

struct ReceivedRecord {
    uint8_t header[maxHeaderLength];
    uint8_t headerLength;
    HeaderInfo info;
    uint32_t offset;  // of the first part in the store; the parts follow one another
    bool complete;    // every part acknowledged
};

enum class LinkEnd : uint8_t {
    None,
    Done,            // sent or received to the EOT
    CalculatorExit,  // the calculator answered EXIT
    UnexpectedPacket,
    BadHeader,      // a VAR whose data is no variable header
    TooManyErrors,  // checksum errors past maxResends
    StoreFull,      // more data than this end can hold (receiving)
    NotABackup,     // a named variable of the backup's type (receiving): refused
};

struct LinkOutcome {
    LinkEnd end;
    uint8_t command;     // UnexpectedPacket: the command; CalculatorExit: the skip reason
    uint8_t machineId;   // UnexpectedPacket
    bool expectedAck;    // UnexpectedPacket: an ACK was awaited
    uint32_t item;       // the item or record it happened at
    HeaderInfo refused;  // NotABackup: the header refused
};

// Window thread, while LinkIdle: prepares a job. The arrays stay the caller's and must last
// until LinkEnded has been taken.
void prepareSend(SendItem* items, size_t count);
void prepareReceive(uint8_t* store, size_t storeCapacity, ReceivedRecord* records,
                    size_t recordCapacity);

// Window thread, once LinkEnded is seen: the outcome, and how many records were started.
LinkOutcome engineOutcome();
uint32_t recordsStarted();
