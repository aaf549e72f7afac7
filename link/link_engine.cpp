// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/link_engine.h"

#include "link/link_packets.h"

// Runs the computer's end of the link cable as a state machine driven by the calculator's port
// accesses. Each access moves the bit handshake by at most one step; eight bits make a byte, bytes
// fill or drain a packet, and a finished packet moves the transfer state, which starts the next
// send or receive. prepareSend or prepareReceive must set up the job before accesses are let in.
// linkPhase admits one access at a time and becomes LinkEnded when the outcome is settled.
std::atomic<int32_t> linkPhase{LinkIdle};
std::atomic<uint32_t> linkActivity{0};
std::atomic<uint64_t> linkProgressWord{0};

namespace {

// ---- the job

SendItem* items = nullptr;
size_t itemCount = 0;
uint8_t* store = nullptr;
size_t storeCapacity = 0;
ReceivedRecord* records = nullptr;
size_t recordCapacity = 0;
std::atomic<uint32_t> startedRecords{0};
LinkOutcome outcome{};

// ---- the bit handshake

enum class BitStep : uint8_t { Receive, ReceiveRelease, Send, SendAck, SendRelease, Over };

struct Wire {
    uint8_t pulls;           // the lines this end pulls (bit 0 red, bit 1 white)
    bool calculatorSawIdle;  // the calculator's last read showed both lines high
    BitStep step;
    uint8_t byte;
    uint8_t bits;  // of `byte` moved so far
    uint8_t bit;   // the bit being received
};
Wire wire{};

// ---- the transfer protocol

enum class State : uint8_t {
    // sending
    SendingVar,
    AwaitVarAck,
    AwaitCts,
    SendingCtsAck,
    SendingSkipAck,
    SendingData,
    AwaitDataAck,
    SendingEot,
    AwaitEotAck,
    // receiving
    AwaitVar,
    SendingVarErr,
    SendingVarAck,
    SendingCts,
    AwaitCtsAck,
    AwaitData,
    SendingDataAck,
    SendingDataErr,
    SendingEotAck,
    SendingRefusalAck,
    SendingExit,
    AwaitExitAck,
};

State state;
uint32_t item;     // sending: the item; receiving: the record
uint32_t part;     // the data part
uint32_t resends;  // of the packet in flight
uint8_t skipReason;
uint32_t storeUsed;
LinkEnd refusalEnd;  // receiving: why a VAR was refused, for the end after the EXIT's ACK

PacketWriter tx;
PacketReader rx;
uint8_t shortData[16];  // data of packets other than DATA
uint8_t replyData[1];   // our SKIP/EXIT reason

// Item and byte count share one word so that a reader gets a matching pair from a single load.
// Item 2 with 300 bytes is 0x000000020000012C.
void publishProgress(uint32_t bytes) {
    linkProgressWord.store(uint64_t(item) << 32 | bytes, std::memory_order_relaxed);
}

// Called between bytes, when neither end pulls a line: the cable can go at once.
void finish(LinkEnd end) {
    outcome.end = end;
    outcome.item = item;
    wire.step = BitStep::Over;
}

// The first byte is loaded at once, so the next port access can already put its first bit on the
// wire.
void beginSend(uint8_t command, const uint8_t* data, uint16_t length, State next) {
    startPacket(tx, computerMachineId, command, data, length);
    wire.byte = nextPacketByte(tx);
    wire.bits = 0;
    wire.step = BitStep::Send;
    state = next;
}

// Each packet starts out aimed at shortData, because its command is not known yet; headerIn
// redirects a DATA packet once its header is in.
void beginReceive(State next) {
    startReading(rx, shortData, sizeof shortData);
    wire.byte = 0;
    wire.bits = 0;
    wire.step = BitStep::Receive;
    state = next;
}

// ---- sending a job

const SendItem& currentItem() { return items[item]; }

void sendVar() {
    resends = 0;
    publishProgress(0);
    beginSend(CommandVar, currentItem().header, currentItem().headerLength, State::SendingVar);
}

// Leaves resends alone, since it also serves repeats of the same part. The callers that move on to
// a new part clear the count first.
void sendData() {
    const SendItem& it = currentItem();
    beginSend(CommandData, it.parts[part], it.partLengths[part], State::SendingData);
}

void sendNextItemOrEot() {
    // After the last item this leaves item equal to itemCount, which is also what the outcome
    // reports when the EOT is acknowledged.
    ++item;
    if (item < itemCount) {
        sendVar();
    } else {
        resends = 0;
        beginSend(CommandEot, nullptr, 0, State::SendingEot);
    }
}

// The bytes of the parts before `part`.
uint32_t partOffset(const uint16_t* lengths, uint32_t partIndex) {
    // For lengths 10, 20 and 30, index 2 gives 30, where the third part begins.
    uint32_t sum = 0;
    for (uint32_t p = 0; p < partIndex; ++p) sum += lengths[p];
    return sum;
}

// ---- receiving a job

void sendAck(State next) { beginSend(CommandAck, nullptr, 0, next); }

ReceivedRecord& currentRecord() { return records[item]; }

// An index one past the last part makes partOffset add up all of them.
uint32_t dataLength(const HeaderInfo& info) { return partOffset(info.partLengths, info.partCount); }

// A VAR has come in: take it as the next record if there is room for it and its data.
void acceptVar() {
    // A header too long for shortData was not stored whole, so it must be turned away before
    // readVariableHeader looks at it.
    if (!packetDataFits(rx) || packetLength(rx) > maxHeaderLength) {
        finish(LinkEnd::BadHeader);
        return;
    }
    HeaderInfo info;
    if (!readVariableHeader(shortData, packetLength(rx), info)) {
        finish(LinkEnd::BadHeader);
        return;
    }
    const uint32_t index = startedRecords.load(std::memory_order_relaxed);
    const uint32_t length = dataLength(info);
    // Only a backup has the backup's type: a named variable of that type could be written
    // neither as a backup nor as a variable file, so the calculator is told at once.
    const bool notABackup = info.type == backupType && info.partCount != 3;
    if (notABackup || index >= recordCapacity || storeUsed + length > storeCapacity) {
        refusalEnd = notABackup ? LinkEnd::NotABackup : LinkEnd::StoreFull;
        outcome.refused = info;
        replyData[0] = SkipExit;
        // A refusal takes three packets: this ACK, a SKIP carrying replyData, and the calculator's
        // ACK, at which the transfer ends with refusalEnd. No record and no store space has been
        // taken.
        sendAck(State::SendingRefusalAck);
        return;
    }
    ReceivedRecord& record = records[index];
    record.info = info;
    record.headerLength = uint8_t(packetLength(rx));
    for (size_t i = 0; i < record.headerLength; ++i) record.header[i] = shortData[i];
    // Room for all parts is reserved now, so that each DATA packet can be received directly into
    // its final place.
    record.offset = storeUsed;
    record.complete = false;
    storeUsed += length;
    item = index;
    part = 0;
    resends = 0;
    // The release store comes after the record is filled in and pairs with the acquire in
    // recordsStarted: a thread that sees the new count also sees the fields written above.
    startedRecords.store(index + 1, std::memory_order_release);
    publishProgress(0);
    sendAck(State::SendingVarAck);
}

void awaitData() { beginReceive(State::AwaitData); }

// ---- packets in

bool isAck(uint8_t command) { return command == CommandAck; }

void unexpected(bool ackAwaited) {
    outcome.command = packetCommand(rx);
    outcome.machineId = packetMachineId(rx);
    outcome.expectedAck = ackAwaited;
    finish(LinkEnd::UnexpectedPacket);
}

void resend(void (*again)()) {
    if (++resends > maxResends) {
        finish(LinkEnd::TooManyErrors);
        return;
    }
    again();
}

void packetReceived() {
    const uint8_t command = packetCommand(rx);
    // A foreign machine id ends the transfer in any waiting state, before the command is looked
    // at.
    if (packetMachineId(rx) != calculatorMachineId) {
        unexpected(false);
        return;
    }
    // Each waiting state must start a send, start a receive or finish, because byteReceived
    // returns after a complete packet without preparing the wire for another byte.
    switch (state) {
    case State::AwaitVarAck:
        if (isAck(command)) beginReceive(State::AwaitCts);
        else if (command == CommandErr) resend(sendVar);
        else unexpected(true);
        return;
    case State::AwaitCts:
        if (command == CommandCts) {
            sendAck(State::SendingCtsAck);
        } else if (command == CommandSkip && packetLength(rx) >= 1 && packetDataFits(rx) &&
                   packetChecksumMatches(rx)) {
            skipReason = shortData[0];
            // The item's result is recorded now, but whether the transfer goes on is decided only
            // once the ACK is out: SkipExit ends it, any other reason moves to the next item.
            items[item].state = skipReason == SkipExit          ? ItemState::Refused
                                : skipReason == SkipOutOfMemory ? ItemState::OutOfMemory
                                                                : ItemState::Skipped;
            sendAck(State::SendingSkipAck);
        } else {
            unexpected(false);
        }
        return;
    case State::AwaitDataAck:
        if (isAck(command)) {
            // Further parts follow without a new VAR or CTS. A backup with three parts goes as one
            // VAR exchange and then three rounds of DATA and ACK.
            if (++part < currentItem().partCount) {
                resends = 0;
                sendData();
            } else {
                items[item].state = ItemState::Sent;
                sendNextItemOrEot();
            }
        } else if (command == CommandErr) {
            resend(sendData);
        } else {
            unexpected(true);
        }
        return;
    case State::AwaitEotAck:
        if (isAck(command)) finish(LinkEnd::Done);
        else if (command == CommandErr)
            resend([] { beginSend(CommandEot, nullptr, 0, State::SendingEot); });
        else unexpected(true);
        return;
    case State::AwaitVar:
        if (command == CommandVar) {
            if (packetChecksumMatches(rx)) acceptVar();
            else if (++resends > maxResends) finish(LinkEnd::TooManyErrors);
            else beginSend(CommandErr, nullptr, 0, State::SendingVarErr);
        } else if (command == CommandEot) {
            sendAck(State::SendingEotAck);
        } else {
            unexpected(false);
        }
        return;
    case State::AwaitCtsAck:
        if (isAck(command)) awaitData();
        else unexpected(true);
        return;
    case State::AwaitData: {
        if (command != CommandData) {
            unexpected(false);
            return;
        }
        const ReceivedRecord& record = currentRecord();
        // A wrong length ends the transfer at once, since the space was reserved from the VAR's
        // lengths. A bad checksum is only answered with ERR, and part stays the same, so the
        // repeat overwrites the same bytes of the store.
        if (packetLength(rx) != record.info.partLengths[part]) {
            finish(LinkEnd::BadHeader);
        } else if (!packetChecksumMatches(rx)) {
            if (++resends > maxResends) finish(LinkEnd::TooManyErrors);
            else beginSend(CommandErr, nullptr, 0, State::SendingDataErr);
        } else {
            sendAck(State::SendingDataAck);
        }
        return;
    }
    case State::AwaitExitAck:
        if (isAck(command)) finish(refusalEnd);
        else unexpected(true);
        return;
    default: return;  // no packet is read in the sending states
    }
}

// The DATA of the current record goes straight into the store.
void headerIn() {
    // Other commands keep going to shortData, even when they arrive while DATA is awaited.
    if (state != State::AwaitData || packetCommand(rx) != CommandData) return;
    const ReceivedRecord& record = currentRecord();
    // With the record at offset 100 and lengths 10, 20 and 30, part 2 lands at 100 + 30 = 130. The
    // limit passed on is the length announced in the VAR, not the one in this packet.
    const uint32_t offset = record.offset + partOffset(record.info.partLengths, part);
    redirectPacketData(rx, store + offset, record.info.partLengths[part]);
}

// ---- packets out

void packetSentOut() {
    // Reached when the last byte of a packet has been acknowledged bit by bit; the state names the
    // packet just sent and so decides what comes next.
    switch (state) {
    case State::SendingVar: beginReceive(State::AwaitVarAck); return;
    case State::SendingCtsAck:
        part = 0;
        resends = 0;
        sendData();
        return;
    case State::SendingSkipAck:
        if (skipReason == SkipExit) {
            // For this end the field carries the reason byte of the calculator's SKIP, not a
            // packet command.
            outcome.command = skipReason;
            finish(LinkEnd::CalculatorExit);
        } else {
            sendNextItemOrEot();
        }
        return;
    case State::SendingData: beginReceive(State::AwaitDataAck); return;
    case State::SendingEot: beginReceive(State::AwaitEotAck); return;
    case State::SendingVarAck: beginSend(CommandCts, nullptr, 0, State::SendingCts); return;
    case State::SendingCts: beginReceive(State::AwaitCtsAck); return;
    case State::SendingDataAck:
        if (++part < currentRecord().info.partCount) {
            resends = 0;
            awaitData();
        } else {
            // Set only after the last part's ACK has gone out completely, so a transfer broken off
            // earlier leaves the record marked incomplete.
            records[item].complete = true;
            beginReceive(State::AwaitVar);
        }
        return;
    case State::SendingVarErr: beginReceive(State::AwaitVar); return;
    case State::SendingDataErr: awaitData(); return;
    case State::SendingEotAck: finish(LinkEnd::Done); return;
    case State::SendingRefusalAck: beginSend(CommandSkip, replyData, 1, State::SendingExit); return;
    case State::SendingExit: beginReceive(State::AwaitExitAck); return;
    default: return;
    }
}

// ---- bytes

void byteReceived(uint8_t byte) {
    // Comparing before and after picks out the one byte that completes the header. headerIn has to
    // run at that moment, before the first data byte is taken, or the data would start in
    // shortData.
    const bool headerBefore = packetHeaderComplete(rx);
    const PacketProgress progress = takePacketByte(rx, byte);
    if (!headerBefore && packetHeaderComplete(rx)) headerIn();
    if (state == State::AwaitData && rx.position > 4)
        publishProgress(partOffset(currentRecord().info.partLengths, part) + rx.stored);
    if (progress == PacketProgress::Complete) {
        packetReceived();
        return;
    }
    wire.byte = 0;
    wire.bits = 0;
    wire.step = BitStep::Receive;
}

void byteSent() {
    if (state == State::SendingData && tx.position > 4) {
        // The position goes on counting past the data, so the figure is capped: with length 10 and
        // position 15, 11 becomes 10.
        const uint32_t moved = tx.position - 4 < tx.length ? tx.position - 4 : tx.length;
        publishProgress(partOffset(currentItem().partLengths, part) + moved);
    }
    if (!packetSent(tx)) {
        wire.byte = nextPacketByte(tx);
        wire.bits = 0;
        wire.step = BitStep::Send;
        return;
    }
    packetSentOut();
}

// One port access: returns true when the transfer is over.
bool step(uint8_t calculator, bool read) {
    bool changed = true;
    switch (wire.step) {
    case BitStep::Receive:
        // Exactly one pulled line is a bit: white (2) means 1 and red (1) means 0. For white the
        // answer is to pull red, 2 ^ 3 = 1.
        if (calculator == 1 || calculator == 2) {
            wire.bit = calculator == 2 ? 1 : 0;
            wire.pulls = calculator ^ 3;  // acknowledge on the other line
            wire.step = BitStep::ReceiveRelease;
        } else {
            changed = false;  // idle, or both lines low: no bit yet
        }
        break;
    case BitStep::ReceiveRelease:
        if (calculator == 0) {
            // Our line is let go before byteReceived runs, because that may finish the transfer or
            // turn the wire round to sending.
            wire.pulls = 0;
            // Bits arrive lowest first: 0x05 comes in as 1, 0, 1 and then five zeros.
            wire.byte = uint8_t(wire.byte | wire.bit << wire.bits);
            if (++wire.bits == 8) byteReceived(wire.byte);
            else wire.step = BitStep::Receive;
        } else {
            changed = false;
        }
        break;
    case BitStep::Send:
        // A new bit waits until the calculator has read both lines high; otherwise it could miss
        // the gap between two bits. After a reset the flag is false, so the first bit waits for
        // such a read as well.
        if (calculator == 0 && wire.calculatorSawIdle) {
            wire.pulls = (wire.byte >> wire.bits & 1) ? 2 : 1;
            wire.step = BitStep::SendAck;
        } else {
            changed = false;
        }
        break;
    case BitStep::SendAck:
        // The acknowledgement is the line we do not pull: while we hold white (2), only red (1)
        // counts.
        if (calculator & (wire.pulls ^ 3)) {
            wire.pulls = 0;
            wire.step = BitStep::SendRelease;
        } else {
            changed = false;
        }
        break;
    case BitStep::SendRelease:
        if (calculator == 0) {
            if (++wire.bits == 8) byteSent();
            else wire.step = BitStep::Send;
        } else {
            changed = false;
        }
        break;
    case BitStep::Over: changed = false; break;
    }
    // Judged after the step, with the same pulls that portRead returns from this access. A write
    // tells the calculator nothing about the lines, so it leaves the flag as it was.
    if (read) wire.calculatorSawIdle = (calculator | wire.pulls) == 0;
    // Only real progress is counted, so a calculator that merely polls an unchanged line does not
    // look active.
    if (changed) linkActivity.fetch_add(1, std::memory_order_relaxed);
    return wire.step == BitStep::Over;
}

// Entered from the port: only while the transfer runs and the window thread has not taken it.
uint8_t access(uint8_t calculator, bool read) {
    int32_t expected = LinkRunning;
    // Moving from LinkRunning to LinkStepping claims the engine for this access. In any other
    // phase nothing is touched and the answer 0 means that no line is pulled.
    if (!linkPhase.compare_exchange_strong(expected, LinkStepping, std::memory_order_acquire,
                                           std::memory_order_relaxed))
        return 0;
    const bool over = step(calculator, read);
    const uint8_t pulls = wire.pulls;
    if (over) {
        // The cable goes before LinkEnded is published, so a thread that sees that phase finds the
        // detaching already done and, through the release store, the settled outcome.
        detachLinkCable();
        linkPhase.store(LinkEnded, std::memory_order_release);
        return 0;
    }
    linkPhase.store(LinkRunning, std::memory_order_release);
    return pulls;
}

void portWritten(uint8_t calculator) { access(calculator, false); }
uint8_t portRead(uint8_t calculator) { return access(calculator, true); }

// Writes the shared state without claiming linkPhase, so a job may be prepared only while no port
// access can enter step.
void resetEngine() {
    wire = Wire{};
    outcome = LinkOutcome{};
    item = 0;
    part = 0;
    resends = 0;
    storeUsed = 0;
    startedRecords.store(0, std::memory_order_relaxed);
    linkProgressWord.store(0, std::memory_order_relaxed);
}

}  // namespace

const LinkCableEnd computerEnd{portWritten, portRead};

void prepareSend(SendItem* sendItems, size_t count) {
    resetEngine();
    // The array is used in place: item states are written into it during the transfer, so it must
    // stay alive and unmoved until the end.
    items = sendItems;
    itemCount = count;
    for (size_t i = 0; i < count; ++i) items[i].state = ItemState::Pending;
    // An empty job still tells the calculator that it is over, by sending only the EOT.
    if (count == 0) {
        beginSend(CommandEot, nullptr, 0, State::SendingEot);
        return;
    }
    sendVar();
}

void prepareReceive(uint8_t* receiveStore, size_t capacity, ReceivedRecord* receivedRecords,
                    size_t count) {
    resetEngine();
    store = receiveStore;
    storeCapacity = capacity;
    records = receivedRecords;
    recordCapacity = count;
    beginReceive(State::AwaitVar);
}

LinkOutcome engineOutcome() { return outcome; }
uint32_t recordsStarted() { return startedRecords.load(std::memory_order_acquire); }
