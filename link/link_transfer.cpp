// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/link_transfer.h"

#include <chrono>
#include <deque>

#include "hardware/ports.h"
#include "link/link_engine.h"
#include "link/link_packets.h"

namespace {

// Runs one transfer at a time from the window thread and tells its result in words. armSend and
// armReceive build the buffers, give them to the engine and start it through arm; pollLink must
// then be called again and again to notice the end or a timeout. An end by the engine, a cancel or
// a timeout goes to collect, which turns the item states or records into queued reports and frees
// the job. `kind` marks a job as existing for this thread, while linkPhase decides which thread
// may touch its data.
uint64_t steadyMilliseconds() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LinkHost host{steadyMilliseconds};

enum class Kind { None, Send, Receive };
// Stays set after the engine has reached LinkEnded, until the result is collected: linkIdle is
// false for that time, so no new job can overwrite buffers not yet read.
Kind kind = Kind::None;

// The job, kept alive while the emulation thread may read it.
std::vector<OutgoingVariable> outgoing;
std::vector<std::vector<uint8_t>> headers;
std::vector<SendItem> sendItems;

// Receiving: room for more than the calculator's memory can hold.
constexpr size_t storeCapacity = 1 << 19;
constexpr size_t recordCapacity = 2048;
std::vector<uint8_t> store;
std::vector<ReceivedRecord> records;
ReceivedHandler receivedHandler = nullptr;
std::vector<LinkVariable> kept;

// armedActivity keeps the counter's value at arming, for withdrawReceive; lastActivity follows it
// from poll to poll.
uint32_t armedActivity = 0;
uint32_t lastActivity = 0;
uint64_t lastChange = 0;
bool answered = false;  // the handshake has moved since arming

std::deque<LinkReport> reports;

void report(bool ok, std::string text) { reports.push_back({ok, std::move(text)}); }

void arm(Kind k) {
    kind = k;
    // The starting values are read before the cable is attached, because from then on the
    // calculator can move the counter and that movement must count as an answer.
    armedActivity = lastActivity = linkActivity.load(std::memory_order_relaxed);
    lastChange = host.milliseconds();
    answered = false;
    // The release store makes the prepared job visible to the emulation thread, so every write to
    // the job must come before it.
    linkPhase.store(LinkRunning, std::memory_order_release);
    attachLinkCable(&computerEnd);
}

// Takes the transfer from the emulation thread: true when it was still running (now ours),
// false when it had ended by itself. Spins at most for one port access to finish (no thread
// library: the Windows build's threads are its own).
bool takeOver() {
    // Detached first, so that the loop has at most the step already under way to wait for.
    detachLinkCable();
    for (;;) {
        // A failed exchange overwrites `expected`, so it is set anew each round. LinkStepping or a
        // spurious failure tries again; LinkIdle would loop for ever, so a job must be armed.
        int32_t expected = LinkRunning;
        if (linkPhase.compare_exchange_weak(expected, LinkEnded, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            return true;
        if (expected == LinkEnded) return false;
    }
}

enum class Why { Engine, TimedOut, Cancelled };

std::string seconds(uint32_t ms) { return std::to_string(ms / 1000) + " s"; }

// Gives the closing sentence without its full stop, as the callers append to it; empty means there
// is nothing to add. A cancel or timeout is decided before the outcome is looked at, since the
// engine then left none.
std::string endReason(const LinkOutcome& outcome, Why why, bool sendingJob) {
    switch (why) {
    case Why::Cancelled: return "Transfer cancelled";
    case Why::TimedOut:
        if (!answered)
            return "The calculator did not answer within " + seconds(linkTimeoutMilliseconds) +
                   " (is it waiting in its receive mode?)";
        return "The calculator stopped answering for " + seconds(linkTimeoutMilliseconds) +
               ": the transfer ended";
    case Why::Engine: break;
    }
    switch (outcome.end) {
    case LinkEnd::Done:
    case LinkEnd::None: return "";
    case LinkEnd::CalculatorExit: return "The calculator ended the transfer (EXIT)";
    case LinkEnd::UnexpectedPacket: {
        std::string text = "The calculator sent an unexpected packet (";
        if (outcome.machineId != calculatorMachineId) {
            static const char hex[] = "0123456789ABCDEF";
            text += "machine ID 0x";
            text += hex[outcome.machineId >> 4];
            text += hex[outcome.machineId & 15];
        } else {
            text += commandName(outcome.command);
            if (outcome.expectedAck) text += " where ACK was awaited";
        }
        return text + ")";
    }
    case LinkEnd::BadHeader:
        return sendingJob ? "The calculator's answer could not be read"
                          : "The calculator sent a variable header or data that could not be read";
    case LinkEnd::TooManyErrors:
        // maxResends counts the repeats after the first try: 3 resends make 4 tries.
        return "Checksum errors on " + std::to_string(maxResends + 1) +
               " tries of one packet: the transfer ended";
    case LinkEnd::StoreFull: return "The calculator sent more than one transfer can hold";
    case LinkEnd::NotABackup:
        return "The calculator sent " +
               printableName(outcome.refused.name, outcome.refused.nameLength) +
               " with type 1D, which only a backup has, but without a backup's header: it was "
               "refused, and the transfer ended";
    }
    return "";
}

// sendItems[i] was built from outgoing[i], so one index serves both. Items with a final state get
// a report each; the pending ones are gathered into the single closing report.
void collectSend(const LinkOutcome& outcome, Why why) {
    std::string notSent;
    for (size_t i = 0; i < sendItems.size(); ++i) {
        const std::string name = printableName(outgoing[i].variable);
        const std::string& source = outgoing[i].source;
        switch (sendItems[i].state) {
        case ItemState::Sent: report(true, "Sent " + name + " (" + source + ")."); break;
        case ItemState::Skipped:
            report(false, source + ": the calculator skipped " + name + ".");
            break;
        case ItemState::OutOfMemory:
            report(false,
                   source + ": the calculator has no room for " + name + " (out of memory).");
            break;
        case ItemState::Refused:
            report(false, source + ": the calculator refused " + name + " (EXIT).");
            break;
        case ItemState::Pending:
            notSent += (notSent.empty() ? "" : ", ") + name + " (" + source + ")";
            break;
        }
    }
    std::string reason = endReason(outcome, why, true);
    // After an EXIT with nothing left pending, the reports on the items have said it all, so no
    // closing report follows.
    if (outcome.end == LinkEnd::CalculatorExit && why == Why::Engine && notSent.empty())
        reason.clear();
    if (!reason.empty() || !notSent.empty()) {
        if (reason.empty()) reason = "The transfer ended early";
        report(false, reason + (notSent.empty() ? "." : "; not sent: " + notSent + "."));
    }
}

// Copies the parts out of the store, which the next receive writes over. They lie end to end:
// offset 100 with lengths 10 and 20 gives bytes 100 to 109 and 110 to 129.
LinkVariable variableOf(const ReceivedRecord& record) {
    LinkVariable v;
    v.type = record.info.type;
    v.name.assign(record.info.name, record.info.nameLength);
    v.backupAddress = record.info.backupAddress;
    size_t at = record.offset;
    for (uint32_t p = 0; p < record.info.partCount; ++p) {
        v.parts.emplace_back(store.begin() + long(at),
                             store.begin() + long(at + record.info.partLengths[p]));
        at += record.info.partLengths[p];
    }
    return v;
}

void collectReceive(const LinkOutcome& outcome, Why why) {
    const uint32_t started = recordsStarted();
    std::string half;
    for (uint32_t i = 0; i < started; ++i) {
        const ReceivedRecord& record = records[i];
        // A record without all its parts is never delivered; only its name is kept, for the
        // closing report.
        if (!record.complete) {
            half = printableName(record.info.type == backupType ? "backup" : record.info.name,
                                 record.info.type == backupType ? 6 : record.info.nameLength);
            continue;
        }
        LinkVariable variable = variableOf(record);
        if (receivedHandler) {
            LinkReport r = receivedHandler(variable);
            reports.push_back(std::move(r));
        } else {
            report(true, "Received " + printableName(variable) + ".");
            kept.push_back(std::move(variable));
        }
    }
    // Nothing had begun, so nothing was lost: this counts as a success.
    if (why == Why::Cancelled && started == 0) {
        report(true, "Receiving cancelled.");
        return;
    }
    std::string reason = endReason(outcome, why, false);
    if (reason.empty()) return;
    report(
        false,
        reason + (half.empty() ? "." : "; " + half + " was not received whole and is not kept."));
}

void collect(Why why) {
    // Only a transfer the engine ended itself has an outcome to read; after a takeover an empty
    // one stands in and `why` gives the reason.
    const LinkOutcome outcome = why == Why::Engine ? engineOutcome() : LinkOutcome{};
    if (kind == Kind::Send) collectSend(outcome, why);
    else collectReceive(outcome, why);
    // Cleared only after the reports are made, so a ReceivedHandler that tries to arm another
    // transfer is refused while the records are still being read.
    kind = Kind::None;
    outgoing.clear();
    headers.clear();
    sendItems.clear();
    linkPhase.store(LinkIdle, std::memory_order_release);
}

}  // namespace

void installLinkHost(const LinkHost& newHost) { host = newHost; }

bool linkIdle() { return kind == Kind::None; }

bool armSend(std::vector<OutgoingVariable> variables) {
    if (kind != Kind::None || variables.empty()) return false;
    outgoing = std::move(variables);
    headers.clear();
    sendItems.clear();
    headers.reserve(outgoing.size());
    sendItems.reserve(outgoing.size());
    for (const OutgoingVariable& out : outgoing) {
        headers.push_back(variableHeader(out.variable));
        SendItem it{};
        // The item points into headers and outgoing without owning anything, so both must stay
        // unchanged until the transfer is over.
        it.header = headers.back().data();
        it.headerLength = uint8_t(headers.back().size());
        it.partCount = uint8_t(out.variable.parts.size() > 3 ? 3 : out.variable.parts.size());
        for (uint8_t p = 0; p < it.partCount; ++p) {
            it.parts[p] = out.variable.parts[p].data();
            it.partLengths[p] = uint16_t(out.variable.parts[p].size());
        }
        sendItems.push_back(it);
    }
    prepareSend(sendItems.data(), sendItems.size());
    arm(Kind::Send);
    return true;
}

bool armReceive(ReceivedHandler received) {
    if (kind != Kind::None) return false;
    // Both keep their size after a transfer, so later receives reuse the memory.
    store.resize(storeCapacity);
    records.resize(recordCapacity);
    receivedHandler = received;
    prepareReceive(store.data(), store.size(), records.data(), records.size());
    arm(Kind::Receive);
    return true;
}

void cancelLink() {
    if (kind == Kind::None) return;
    // When takeOver returns false the engine finished first, and the transfer is reported as it
    // really ended, not as cancelled.
    collect(takeOver() ? Why::Cancelled : Why::Engine);
}

// Ends a receive without any report, but only if the calculator has not begun; true means it was
// withdrawn. `answered` is only as fresh as the last poll, so the counter is compared again after
// the takeover.
bool withdrawReceive() {
    if (kind != Kind::Receive || answered) return false;
    if (!takeOver()) {
        collect(Why::Engine);
        return false;
    }
    // Ours now: whatever the emulation thread did is visible.
    if (linkActivity.load(std::memory_order_relaxed) != armedActivity) {
        // The handshake moved after the last poll, so records may exist: they are collected as for
        // a cancel.
        answered = true;
        collect(Why::Cancelled);
        return false;
    }
    kind = Kind::None;
    linkPhase.store(LinkIdle, std::memory_order_release);
    return true;
}

void pollLink() {
    if (kind == Kind::None) return;
    // Looked at before the clock, so that a transfer which ended long before this poll is not
    // taken for a timeout.
    if (linkPhase.load(std::memory_order_acquire) == LinkEnded) {
        collect(Why::Engine);
        return;
    }
    const uint32_t activity = linkActivity.load(std::memory_order_relaxed);
    const uint64_t now = host.milliseconds();
    // Compared for inequality only, so the counter may wrap. The silence is measured from the poll
    // that saw the change, not from the change itself.
    if (activity != lastActivity) {
        lastActivity = activity;
        lastChange = now;
        answered = true;
        return;
    }
    // A receive waits for the calculator as long as it takes; once begun, it times out too.
    if (kind == Kind::Receive && !answered) return;
    if (now - lastChange < linkTimeoutMilliseconds) return;
    // The engine may still finish between the check above and the takeover; its own outcome then
    // wins over the timeout.
    collect(takeOver() ? Why::TimedOut : Why::Engine);
}

LinkProgress linkProgress() {
    LinkProgress progress{kind != Kind::None, kind == Kind::Send, answered, "", 0};
    if (kind == Kind::None) return progress;
    const uint64_t word = linkProgressWord.load(std::memory_order_relaxed);
    // Item 2 with 300 bytes moved is 0x000000020000012C: the upper half gives index 2, the lower
    // 300. One load keeps the two consistent.
    const uint32_t index = uint32_t(word >> 32), bytes = uint32_t(word);
    uint32_t total = 0;
    if (kind == Kind::Send) {
        if (index >= outgoing.size()) return progress;
        progress.name = printableName(outgoing[index].variable);
        for (const auto& part : outgoing[index].variable.parts) total += uint32_t(part.size());
    } else {
        const uint32_t started = recordsStarted();
        if (started == 0) return progress;
        const ReceivedRecord& record = records[started - 1];
        progress.name = record.info.type == backupType
                            ? "backup"
                            : printableName(record.info.name, record.info.nameLength);
        for (uint32_t p = 0; p < record.info.partCount; ++p) total += record.info.partLengths[p];
        // The progress word may still belong to another record than the newest started; the name
        // is then shown with 0 percent rather than with foreign bytes.
        if (index != started - 1) return progress;
    }
    // Capped at the total, so never above 100: 150 of 600 bytes gives 25. A variable without data
    // bytes shows 0.
    progress.percent = total ? uint32_t(uint64_t(bytes > total ? total : bytes) * 100 / total) : 0;
    return progress;
}

bool takeLinkReport(LinkReport& r) {
    if (reports.empty()) return false;
    r = std::move(reports.front());
    reports.pop_front();
    return true;
}

void pushLinkReport(LinkReport r) { reports.push_back(std::move(r)); }

std::vector<LinkVariable> takeReceivedVariables() {
    std::vector<LinkVariable> v = std::move(kept);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    kept.clear();
    return v;
}

// Drops the job, reports and kept variables without telling anyone, and puts the steady clock
// back. It does not go through takeOver, so the emulation thread must not be inside a step when
// this is called.
void resetLink() {
    if (kind != Kind::None) detachLinkCable();
    kind = Kind::None;
    outgoing.clear();
    headers.clear();
    sendItems.clear();
    receivedHandler = nullptr;
    kept.clear();
    reports.clear();
    armedActivity = lastActivity = 0;
    lastChange = 0;
    answered = false;
    host = {steadyMilliseconds};
    linkPhase.store(LinkIdle);
    linkActivity.store(0);
    linkProgressWord.store(0);
}
