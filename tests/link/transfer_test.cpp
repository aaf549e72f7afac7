// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The computer's end against the fake calculator, on one thread: the calculator's code runs
// the port accesses, each of which runs the computer's end inside it, and pollLink collects the
// transfer afterwards, as a program's timer would.
#include "link/link_engine.h"
#include "tests/link/link_test_support.h"

using namespace linktest;
using fake::Bytes;

namespace {

// How the calculator in its receive mode answers each variable.
enum class Answer { Cts, Skip, Exit, OutOfMemory };
// A default Policy accepts, so a variable with no entry of its own is taken normally. The error
// count applies to one DATA packet, not to the whole variable: a backup with errors = 2 would get
// two ERRs for each of its three parts.
struct Policy {
    Answer answer = Answer::Cts;
    int errors = 0;  // ERR answers to the variable's DATA before it is acknowledged
};

// What the calculator's side saw, filled in as the packets come and returned even when the
// transfer breaks off, so a test can count what got through before the end. A DATA packet goes
// into data or resentData depending on the answer it got; one that is sent three times and taken
// the third time leaves two entries in resentData and one in data.
struct Received {
    std::vector<Bytes> headers;
    std::vector<Bytes> data;        // every DATA acknowledged
    std::vector<Bytes> resentData;  // every DATA answered with ERR
    bool eot = false;
    bool ended = false;               // the calculator's side gave up (a wait ran out)
    std::vector<uint8_t> badPackets;  // commands of packets from the computer with bad checksums
};

// Besides a wait that ran out, a packet with another machine ID or command also sets ended. The
// comma expression sets the flag and returns false, and the callers then return what they have
// collected so far.
bool expectAck(Received& r) {
    fake::Packet p;
    if (!fake::receive(p) || p.machineId != 0x05 || p.command != 0x56) return r.ended = true, false;
    return true;
}

// The calculator's receive mode: VAR -> ACK, then the policy's answer; DATA -> ACK (or ERR);
// EOT -> ACK.
Received calculatorReceives(const std::vector<Policy>& policies) {
    Received r;
    size_t index = 0;
    for (;;) {
        fake::Packet p;
        // When the computer's end has given up, no more bits arrive and this wait runs out; that
        // is how the loop ends after a transfer that failed without an EOT.
        if (!fake::receive(p)) {
            r.ended = true;
            return r;
        }
        // A bad checksum is noted but the packet is still handled as usual, so the test decides
        // whether it matters. This covers the packets read at the top of the loop, VAR and EOT;
        // DATA packets and ACKs are read further down and are not checked.
        if (!p.checksumOk) r.badPackets.push_back(p.command);
        if (p.command == 0x92) {
            r.eot = true;
            fake::send(fake::packet(0x56));
            return r;
        }
        if (p.command != 0x06) {
            r.ended = true;
            return r;
        }
        r.headers.push_back(p.data);
        // The index counts headers, refused ones included, so policies[1] belongs to the second
        // variable even if the first was skipped. Variables past the end of the list are accepted,
        // which is why an empty list means that everything is taken.
        const Policy policy = index < policies.size() ? policies[index] : Policy{};
        ++index;
        fake::send(fake::packet(0x56));
        if (policy.answer != Answer::Cts) {
            // The refusal packet 0x36 carries its reason as a single data byte: 1 for EXIT, 2 for
            // SKIP, 3 for out of memory.
            const uint8_t reason = policy.answer == Answer::Exit   ? 1
                                   : policy.answer == Answer::Skip ? 2
                                                                   : 3;
            fake::send(fake::packet(0x36, {reason}));
            // The computer must acknowledge a refusal before anything else happens. After EXIT the
            // function returns without waiting for an EOT, so eot stays false; after the other two
            // reasons the next packet should be the VAR of the following variable, or the EOT.
            if (!expectAck(r)) return r;
            if (policy.answer == Answer::Exit) return r;
            continue;
        }
        fake::send(fake::packet(0x09));
        // The computer acknowledges the CTS before it sends DATA, so this ACK has to be read first
        // or it would be mistaken for the DATA packet.
        if (!expectAck(r)) return r;
        // A header announces one DATA (three for a backup).
        const int parts = p.data.size() == 9 && p.data[2] == 0x1D ? 3 : 1;
        for (int part = 0; part < parts; ++part) {
            // e counts the tries of one part and starts again at 0 for the next. With errors = 2,
            // tries 0 and 1 get ERR and try 2 is acknowledged. With errors = 9 the computer gives
            // up after four ERRs, the fifth receive fails, and the variable has four entries in
            // resentData and none in data.
            for (int e = 0;; ++e) {
                fake::Packet data;
                if (!fake::receive(data) || data.command != 0x15) {
                    r.ended = true;
                    return r;
                }
                if (e < policy.errors) {
                    r.resentData.push_back(data.data);
                    fake::send(fake::packet(0x5A));
                    continue;
                }
                r.data.push_back(data.data);
                fake::send(fake::packet(0x56));
                break;
            }
        }
    }
}

// Two of the three variables share a file name, so the reports have to pair each variable with its
// own file. Calls return equal data, which lets a test call group() again for the bytes it
// expects.
std::vector<OutgoingVariable> group() {
    return {{variable(0x12, "PROG1", {0x03, 0x00, 0x00, 0x41, 0x42}), "prog1.85p"},
            {variable(0x00, "A", Bytes(10, 0x11)), "group.85g"},
            {variable(0x0C, "STR", {0x02, 0x00, 'h', 'i'}), "group.85g"}};
}

}  // namespace

using LinkSend = LinkTest;

TEST_F(LinkSend, OneVariableByteForByte) {
    // Arming alone attaches the cable and makes the link busy, before the calculator has touched
    // the port.
    ASSERT_TRUE(armSend({{variable(0x12, "PROG1", {0x03, 0x00, 0x00, 0x41, 0x42}), "prog1.85p"}}));
    EXPECT_TRUE(linkCableAttached());
    EXPECT_FALSE(linkIdle());
    // VAR: 05 06 09 00, length 5, type 12, name length 5, "PROG1", checksum.
    fake::Packet var;
    ASSERT_TRUE(fake::receive(var));
    EXPECT_EQ(var.machineId, 0x05);
    EXPECT_EQ(var.command, 0x06);
    EXPECT_EQ(var.data, (Bytes{0x05, 0x00, 0x12, 0x05, 'P', 'R', 'O', 'G', '1'}));
    EXPECT_TRUE(var.checksumOk);
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    ASSERT_TRUE(fake::send(fake::packet(0x09)));
    // The progress is read with no pollLink since arming: the name and direction are there while
    // the transfer is still under way.
    LinkProgress progress = linkProgress();
    EXPECT_TRUE(progress.busy && progress.sending);
    EXPECT_EQ(progress.name, "PROG1");
    fake::Packet ack, data, eot;
    ASSERT_TRUE(fake::receive(ack));
    EXPECT_EQ(ack.command, 0x56);
    // The DATA packet's first seven bytes (header and three data bytes): 60 % of the data.
    uint8_t b;
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(fake::receiveByte(b));
    EXPECT_EQ(linkProgress().percent, 60u);
    // The DATA packet has 11 bytes: 4 of header, 5 of data and 2 of checksum. Seven are gone, so
    // these four are the last two data bytes and the checksum.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(fake::receiveByte(b));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    ASSERT_TRUE(fake::receive(eot));
    EXPECT_EQ(eot.command, 0x92);
    // The computer's end runs inside these port accesses, so the last bit of this ACK detaches the
    // cable before send returns. The link counts as idle after the poll that follows.
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    EXPECT_FALSE(linkCableAttached()) << "the cable goes with the last acknowledgement";
    pollLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_EQ(texts(reports()), std::vector<std::string>{"ok: Sent PROG1 (prog1.85p)."});
    EXPECT_EQ(portIn(7), portLatches().port7Latch) << "port 7 is the bare latch again";
}

// A group of three against each way the calculator can answer.
TEST_F(LinkSend, AnswersOfTheCalculator) {
    struct Case {
        const char* what;
        std::vector<Policy> policies;
        // headers counts the VARs seen, refused ones included, while dataPackets counts
        // acknowledged DATA. A skipped variable therefore gives 3 headers but 2 data packets, and
        // an EXIT on the second gives 2 and 1, as the third is not offered.
        size_t headers, dataPackets, resent;
        bool eot;
        std::vector<std::string> reports;
    } cases[] = {
        {"all accepted",
         {},
         3,
         3,
         0,
         true,
         {"ok: Sent PROG1 (prog1.85p).", "ok: Sent A (group.85g).", "ok: Sent STR (group.85g)."}},
        {"SKIP goes on with the next",
         {{Answer::Skip}},
         3,
         2,
         0,
         true,
         {"failed: prog1.85p: the calculator skipped PROG1.", "ok: Sent A (group.85g).",
          "ok: Sent STR (group.85g)."}},
        {"out of memory goes on too",
         {{}, {Answer::OutOfMemory}},
         3,
         2,
         0,
         true,
         {"ok: Sent PROG1 (prog1.85p).",
          "failed: group.85g: the calculator has no room for A (out of memory).",
          "ok: Sent STR (group.85g)."}},
        {"EXIT ends the transfer",
         {{}, {Answer::Exit}},
         2,
         1,
         0,
         false,
         {"ok: Sent PROG1 (prog1.85p).", "failed: group.85g: the calculator refused A (EXIT).",
          "failed: The calculator ended the transfer (EXIT); not sent: STR (group.85g)."}},
        {"ERR: the same DATA again",
         {{Answer::Cts, 2}},
         3,
         3,
         2,
         true,
         {"ok: Sent PROG1 (prog1.85p).", "ok: Sent A (group.85g).", "ok: Sent STR (group.85g)."}},
        {"ERR past the resends",
         {{}, {Answer::Cts, 9}},
         2,
         1,
         4,
         false,
         {"ok: Sent PROG1 (prog1.85p).",
          "failed: Checksum errors on 4 tries of one packet: the transfer ended; not sent: A "
          "(group.85g), STR (group.85g)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Less patience than SetUp gives, because the case that runs out of resends ends with the
        // calculator waiting for a packet that does not come.
        fake::patience = 2000;
        ASSERT_TRUE(armSend(group()));
        // This call carries the whole transfer through on the test's own thread; the poll after it
        // collects the result.
        Received r = calculatorReceives(c.policies);
        pollLink();
        EXPECT_TRUE(linkIdle());
        EXPECT_FALSE(linkCableAttached());
        EXPECT_EQ(r.headers.size(), c.headers);
        EXPECT_EQ(r.data.size(), c.dataPackets);
        EXPECT_EQ(r.resentData.size(), c.resent);
        // In the cases with resends, the last policy is the one with errors, so its index is also
        // the variable's index in the group: two policies point to group()[1], A. With an empty
        // policy list size() - 1 would wrap around, but then resentData is empty and the body does
        // not run.
        for (const Bytes& again : r.resentData)
            EXPECT_EQ(again, group()[c.policies.size() - 1].variable.parts[0]);
        EXPECT_EQ(r.eot, c.eot);
        EXPECT_TRUE(r.badPackets.empty());
        EXPECT_EQ(texts(reports()), c.reports);
    }
}

TEST_F(LinkSend, BackupGoesAsThreeDataPackets) {
    // 700 is 0x02BC, so the middle length fills both of its bytes and the header shows BC 02, low
    // byte first. The address 0x8123 likewise appears as 23 81. The variable is copied into the
    // send, so whole still holds the parts to compare with.
    LinkVariable whole = backup({1, 2, 3}, Bytes(700, 0x5A), {9}, 0x8123);
    ASSERT_TRUE(armSend({{whole, "memory.85b"}}));
    Received r = calculatorReceives({});
    pollLink();
    EXPECT_EQ(r.headers,
              (std::vector<Bytes>{{0x03, 0x00, 0x1D, 0xBC, 0x02, 0x01, 0x00, 0x23, 0x81}}));
    EXPECT_EQ(r.data, whole.parts);
    EXPECT_TRUE(r.eot);
    EXPECT_EQ(texts(reports()), std::vector<std::string>{"ok: Sent backup (memory.85b)."});
}

// Host time: a calculator that never reads port 7, and one that stops halfway.
TEST_F(LinkSend, CalculatorThatDoesNotAnswer) {
    ASSERT_TRUE(armSend(group()));
    // One millisecond short of the limit the transfer must still be alive; at exactly the limit it
    // must end.
    clockNow += linkTimeoutMilliseconds - 1;
    pollLink();
    EXPECT_FALSE(linkIdle());
    clockNow += 1;
    pollLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_FALSE(linkCableAttached());
    EXPECT_EQ(texts(reports()),
              std::vector<std::string>{
                  "failed: The calculator did not answer within 5 s (is it waiting in its receive "
                  "mode?); not sent: PROG1 (prog1.85p), A (group.85g), STR (group.85g)."});

    ASSERT_TRUE(armSend(group()));
    fake::Packet var;
    // The VAR has been taken, so the report now says that the calculator stopped answering, not
    // that it did not answer. PROG1 is still listed as not sent, since it was not acknowledged.
    ASSERT_TRUE(fake::receive(var));  // and no ACK
    pollLink();                       // sees the handshake move
    clockNow += linkTimeoutMilliseconds;
    pollLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_EQ(texts(reports()),
              std::vector<std::string>{
                  "failed: The calculator stopped answering for 5 s: the transfer ended; not sent: "
                  "PROG1 (prog1.85p), A (group.85g), STR (group.85g)."});
    // The calculator runs on and finds the lines released.
    EXPECT_EQ(portIn(7) & 3, 3);
}

TEST_F(LinkSend, CancelAndUnexpectedAnswers) {
    ASSERT_TRUE(armSend(group()));
    EXPECT_FALSE(armSend(group())) << "one transfer at a time";
    cancelLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_FALSE(linkCableAttached());
    EXPECT_EQ(texts(reports()),
              std::vector<std::string>{"failed: Transfer cancelled; not sent: PROG1 "
                                       "(prog1.85p), A (group.85g), STR (group.85g)."});

    // A CTS where the ACK of the VAR belongs.
    ASSERT_TRUE(armSend(group()));
    fake::Packet var;
    ASSERT_TRUE(fake::receive(var));
    ASSERT_TRUE(fake::send(fake::packet(0x09)));
    pollLink();
    EXPECT_EQ(
        texts(reports()),
        std::vector<std::string>{"failed: The calculator sent an unexpected packet (CTS where ACK "
                                 "was awaited); not sent: PROG1 (prog1.85p), A (group.85g), STR "
                                 "(group.85g)."});
    // The failed transfer has been polled by now, so it is the empty list that gets refused here,
    // not a second transfer at the same time.
    EXPECT_FALSE(armSend({})) << "nothing to send";
}

using LinkReceive = LinkTest;

// The calculator sends from its LINK menu: VAR, ACK + CTS, ACK, DATA, ACK, ..., EOT, ACK.
TEST_F(LinkReceive, EveryVariableIsAccepted) {
    ASSERT_TRUE(armReceive(nullptr));
    // The last part of the backup is empty: it still takes a DATA packet of length 0 and an
    // acknowledgement of its own.
    const std::vector<LinkVariable> sent{variable(0x12, "PROG1", {0x02, 0x00, 0x00, 0x7F}),
                                         variable(0x00, "X", Bytes(10, 0x42)),
                                         backup({1, 2}, Bytes(300, 7), {}, 0x9000)};
    for (const LinkVariable& v : sent) {
        Bytes h;
        // The backup header is spelled out because it holds three lengths and an address in place
        // of a name: 2, then 300 as 2C 01, then 0, then 0x9000 as 00 90.
        if (isBackup(v)) h = {0x02, 0x00, 0x1D, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x90};
        else h = fake::header(uint16_t(v.parts[0].size()), v.type, v.name.c_str());
        ASSERT_TRUE(fake::send(fake::packet(0x06, h)));
        fake::Packet ack, cts;
        ASSERT_TRUE(fake::receive(ack));
        ASSERT_TRUE(fake::receive(cts));
        EXPECT_EQ(ack.command, 0x56);
        EXPECT_EQ(ack.machineId, 0x05);
        EXPECT_EQ(cts.command, 0x09);
        ASSERT_TRUE(fake::send(fake::packet(0x56)));
        // One CTS covers all the parts of a variable; between the parts of a backup there is just
        // the ACK of each DATA.
        for (const Bytes& part : v.parts) {
            ASSERT_TRUE(fake::send(fake::packet(0x15, part)));
            ASSERT_TRUE(fake::receive(ack));
            EXPECT_EQ(ack.command, 0x56);
        }
    }
    ASSERT_TRUE(fake::send(fake::packet(0x92)));
    fake::Packet ack;
    ASSERT_TRUE(fake::receive(ack));
    EXPECT_EQ(ack.command, 0x56);
    EXPECT_FALSE(linkCableAttached());
    pollLink();
    EXPECT_TRUE(linkIdle());
    std::vector<LinkVariable> got = takeReceivedVariables();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].type, sent[i].type);
        EXPECT_EQ(got[i].name, sent[i].name);
        EXPECT_EQ(got[i].parts, sent[i].parts);
    }
    EXPECT_EQ(got[2].backupAddress, 0x9000);
    EXPECT_EQ(texts(reports()), (std::vector<std::string>{"ok: Received PROG1.", "ok: Received X.",
                                                          "ok: Received backup."}));
}

// A named variable of the backup's type is no backup: the calculator is told at once (ACK, then
// SKIP with EXIT) and nothing of it is kept; what came before it is.
TEST_F(LinkReceive, ANamedVariableOfTheBackupsTypeIsRefusedAtItsHeader) {
    ASSERT_TRUE(armReceive(nullptr));
    ASSERT_TRUE(fake::send(fake::packet(0x06, fake::header(1, 0x00, "A"))));
    fake::Packet p;
    ASSERT_TRUE(fake::receive(p) && fake::receive(p));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    ASSERT_TRUE(fake::send(fake::packet(0x15, {7})));
    ASSERT_TRUE(fake::receive(p));
    ASSERT_TRUE(fake::send(fake::packet(0x06, fake::header(3, 0x1D, "PRGM"))));
    fake::Packet ack, skip;
    ASSERT_TRUE(fake::receive(ack) && fake::receive(skip));
    EXPECT_EQ(ack.command, 0x56);
    EXPECT_EQ(skip.command, 0x36);
    EXPECT_EQ(skip.data, Bytes{0x01});
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    pollLink();
    EXPECT_TRUE(linkIdle());
    std::vector<LinkVariable> got = takeReceivedVariables();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "A");
    EXPECT_EQ(texts(reports()),
              (std::vector<std::string>{
                  "ok: Received A.",
                  "failed: The calculator sent PRGM with type 1D, which only a backup has, but "
                  "without a backup's header: it was refused, and the transfer ended."}));
}

// A DATA whose checksum is wrong is answered with ERR and taken when it comes again.
TEST_F(LinkReceive, BadChecksumIsAnsweredWithErr) {
    ASSERT_TRUE(armReceive(nullptr));
    ASSERT_TRUE(fake::send(fake::packet(0x06, fake::header(3, 0x00, "N"))));
    fake::Packet p;
    ASSERT_TRUE(fake::receive(p));
    ASSERT_TRUE(fake::receive(p));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    // The last argument spoils the checksum while the data stays right, so the ERR can come from
    // the checksum alone.
    ASSERT_TRUE(fake::send(fake::packet(0x15, {1, 2, 3}, +1)));
    ASSERT_TRUE(fake::receive(p));
    EXPECT_EQ(p.command, 0x5A);
    // The DATA is repeated by itself, without a new VAR or CTS. Exactly one variable must come out
    // at the end, so the spoiled try may not leave a copy behind.
    ASSERT_TRUE(fake::send(fake::packet(0x15, {1, 2, 3})));
    ASSERT_TRUE(fake::receive(p));
    EXPECT_EQ(p.command, 0x56);
    ASSERT_TRUE(fake::send(fake::packet(0x92)));
    ASSERT_TRUE(fake::receive(p));
    pollLink();
    std::vector<LinkVariable> got = takeReceivedVariables();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].parts[0], (Bytes{1, 2, 3}));
}

// A receive waits for the calculator as long as it takes; once begun, silence ends it and
// what was not received whole is dropped.
TEST_F(LinkReceive, WaitsForTheCalculatorThenTimesOut) {
    ASSERT_TRUE(armReceive(nullptr));
    clockNow += 10 * linkTimeoutMilliseconds;
    pollLink();
    EXPECT_FALSE(linkIdle());
    LinkProgress progress = linkProgress();
    EXPECT_TRUE(progress.busy);
    // started tells a receive that is still listening from one that has begun. It is false here,
    // and the withdrawal below succeeds; once a VAR has arrived, withdrawReceive refuses.
    EXPECT_FALSE(progress.sending || progress.started);
    EXPECT_TRUE(withdrawReceive());
    EXPECT_TRUE(linkIdle());
    EXPECT_TRUE(reports().empty()) << "a withdrawn receive says nothing";

    ASSERT_TRUE(armReceive(nullptr));
    ASSERT_TRUE(fake::send(fake::packet(0x06, fake::header(3, 0x00, "A"))));
    fake::Packet p;
    ASSERT_TRUE(fake::receive(p));
    ASSERT_TRUE(fake::receive(p));
    // The calculator goes quiet after acknowledging the CTS, when the header is known but no DATA
    // has come. That is why the report can name A although nothing is kept.
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    pollLink();
    EXPECT_EQ(linkProgress().name, "A");
    EXPECT_FALSE(withdrawReceive()) << "begun";
    clockNow += linkTimeoutMilliseconds;
    pollLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_TRUE(takeReceivedVariables().empty());
    EXPECT_EQ(
        texts(reports()),
        std::vector<std::string>{"failed: The calculator stopped answering for 5 s: the transfer "
                                 "ended; A was not received whole and is not kept."});
}

TEST_F(LinkReceive, UnreadableOrUnexpectedPackets) {
    struct Case {
        const char* what;
        Bytes packet;
        std::string report;
    } cases[] = {
        {"CTS first", fake::packet(0x09),
         "failed: The calculator sent an unexpected packet (CTS)."},
        {"a computer's machine ID",
         {0x05, 0x92, 0x00, 0x00},
         "failed: The calculator sent an unexpected packet (machine ID 0x05)."},
        {"a header whose name is cut short", fake::packet(0x06, {0x01, 0x00, 0x00, 0x03, 'A'}),
         "failed: The calculator sent a variable header or data that could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(armReceive(nullptr));
        // The send must succeed even though the packet ends the transfer. Arming again on the next
        // pass also shows that a failed receive leaves the link ready for use.
        ASSERT_TRUE(fake::send(c.packet));
        pollLink();
        EXPECT_TRUE(linkIdle());
        EXPECT_EQ(texts(reports()), std::vector<std::string>{c.report});
    }
}

// resetLink drops whatever a test left: an armed transfer (without a report, its cable
// detached), waiting reports, kept variables and the test's clock; the engine is idle and its
// counters at zero, as at program start.
TEST_F(LinkSend, ResetLeavesNothingBehind) {
    const uint32_t activityAtStart = linkActivity.load();
    // A report put in by hand, so that one is surely waiting when the reset comes. The empty list
    // afterwards then shows both that this one is gone and that the dropped transfer added none.
    pushLinkReport({true, "left over"});
    ASSERT_TRUE(armSend(group()));
    fake::Packet var;
    ASSERT_TRUE(fake::receive(var));  // the handshake has moved
    // Makes sure the counter has really moved; otherwise finding it at zero after the reset would
    // prove nothing.
    ASSERT_NE(linkActivity.load(), activityAtStart);

    resetLink();
    EXPECT_TRUE(linkIdle());
    EXPECT_FALSE(linkCableAttached());
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(takeReceivedVariables().empty());
    EXPECT_EQ(linkPhase.load(), LinkIdle);
    EXPECT_EQ(linkActivity.load(), 0u);
    EXPECT_EQ(linkProgressWord.load(), 0u);
    EXPECT_FALSE(linkProgress().busy);

    // The standard clock again: the test's clock running far ahead times nothing out.
    portOut(7, 0xC0);
    // With the test's clock installed, a jump of a single timeout ends an unanswered send. Here a
    // jump of a hundred leaves it running, so the link no longer reads clockNow.
    ASSERT_TRUE(armSend(group()));
    clockNow += 100 * linkTimeoutMilliseconds;
    pollLink();
    EXPECT_FALSE(linkIdle());
    cancelLink();
}
