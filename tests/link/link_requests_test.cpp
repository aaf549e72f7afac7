// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window programs' link requests (frontend/link/link_requests.h) against the fake calculator
// and a real folder: dropped files that are no calculator files refused with the window's reason
// while the rest go, one outcome per transfer and only once it has ended, a busy cable, Cancel,
// the receive folder's checks, the title, and the open dialog's list of names.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/link/link_requests.h"
#include "link/link_files.h"
#include "tests/link/link_test_support.h"
#include "tests/temporary_folder.h"

namespace fs = std::filesystem;
using namespace linktest;
using fake::Bytes;

namespace {

// Drives the requests behind the windows' menus and dropped files, with the fake calculator at the
// other end of the cable. requestSend() and requestReceive() answer at once, with an empty text
// when the request is taken or with the reason for turning it away; how a transfer ended is
// fetched later through pollTransfer(). windowTitle() and linkState() show what is going on in
// between. Transfer and outcome outlive a single test, so LinkRequests clears them before and
// after each one.
std::string fixture(const char* name) { return (fs::path(FIXTURE_DIR) / name).string(); }

// The calculator's receive mode accepting every variable, to the EOT.
void acceptAll() {
    // Also ends when a receive gives up, so a silent link fails the checks that follow instead of
    // blocking.
    for (fake::Packet p; fake::receive(p);) {
        if (p.command == 0x92) {
            fake::send(fake::packet(0x56));
            return;
        }
        fake::send(fake::packet(0x56));
        // The CTS follows only a VAR; a DATA packet gets the ACK alone. The next line can test p
        // again because sending leaves it untouched.
        if (p.command == 0x06) fake::send(fake::packet(0x09));
        if (p.command == 0x06) fake::receive(p);  // the ACK of the CTS
    }
}

class LinkRequests : public FolderTest<LinkTest> {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        TransferOutcome stale;
        pollTransfer(stale);
    }
    void TearDown() override {
        requestCancel();
        TransferOutcome ignored;
        pollTransfer(ignored);
        discardUnwrittenVariables();
        installFileHost(posixFileHost());
        LinkTest::TearDown();
    }
    std::string write(const char* name, const std::string& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

}  // namespace

TEST_F(LinkRequests, DroppedFilesThatAreNoCalculatorFilesAreRefusedAndTheRestGo) {
    const std::string notes = write("notes.txt", "hello, not a calculator file");
    // An empty answer although one file is refused: the refusal is kept for the outcome, where it
    // stands beside what was sent.
    ASSERT_EQ(requestSend({notes, fixture("prog1.85p")}, SendSource::Dropped), "");
    TransferOutcome outcome;
    EXPECT_FALSE(pollTransfer(outcome)) << "no outcome while the send waits for the calculator";
    // The title shows the variable's name and not the file's, and says that the calculator has yet
    // to respond.
    EXPECT_EQ(windowTitle("Abacore 1.0", false),
              "Abacore 1.0 - sending PROG1, waiting for the calculator");
    acceptAll();
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(outcome.level, OutcomeLevel::SomeFailed);
    // Refusals come first, then what was sent. The hint about file types and the ROM image is
    // added because the file was dropped; the next test shows the plain text for a chosen one.
    EXPECT_EQ(
        outcome.text,
        "Not everything went through.\n\n" + notes +
            ": not a calculator file (it does not start with \"**TI85**\"); nothing of it is "
            "sent. Only calculator files (programs, variables, groups, backups: .85p, .85n, "
            "..., .85g, .85b) can be dropped on the calculator; its ROM image is named on the "
            "command line (/rom:FILE).\nSent PROG1 (" +
            fixture("prog1.85p") + ").\n\nThe calculator keeps running.");
    // Fetching the outcome uses it up, so a window that polls regularly shows its message once.
    EXPECT_FALSE(pollTransfer(outcome)) << "one outcome a transfer";
    EXPECT_EQ(windowTitle("Abacore 1.0", false), "Abacore 1.0");
}

// The same file chosen in the dialog has the reader's reason alone; a file that cannot be read
// or is cut short is the reader's to name, dropped or not.
TEST_F(LinkRequests, RefusalsWithNothingLeftToSend) {
    const std::string notes = write("notes.txt", "hello");
    // Ten bytes: the full signature and two of the three bytes after it. It counts as a calculator
    // file that is cut short, not as something else.
    const std::string shortFile = write("short.85p", "**TI85**\x1a\x0c");
    const std::string missing = (folder / "missing.85p").string();
    struct Case {
        SendSource source;
        std::vector<std::string> names;
        std::string text;
    };
    const Case cases[] = {
        {SendSource::Chosen,
         {notes},
         notes + ": not a calculator file (it does not start with \"**TI85**\"); nothing of it is "
                 "sent."},
        {SendSource::Dropped,
         {missing},
         missing + ": cannot be read (no such file or folder); nothing of it is sent."},
        {SendSource::Dropped,
         {folder.string()},
         folder.string() + ": cannot be read (not a plain file); nothing of "
                           "it is sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With the cable free, even a request of which nothing can be sent is answered with an
        // empty text; the reason arrives as an outcome, though no transfer ever ran.
        ASSERT_EQ(requestSend(c.names, c.source), "");
        EXPECT_TRUE(linkIdle()) << "nothing armed";
        TransferOutcome outcome;
        ASSERT_TRUE(pollTransfer(outcome));
        EXPECT_EQ(outcome.level, OutcomeLevel::NothingWent);
        EXPECT_EQ(outcome.text, "Nothing was sent to the calculator.\n\n" + c.text +
                                    "\n\nThe calculator keeps running.");
    }
    // A file that starts like one but is cut short: the reader's reason, not the drop's.
    ASSERT_EQ(requestSend({shortFile}, SendSource::Dropped), "");
    TransferOutcome outcome;
    ASSERT_TRUE(pollTransfer(outcome));
    // The drop's hint is meant for files of another kind, so a damaged calculator file must not
    // get it.
    EXPECT_EQ(outcome.text.find("ROM image"), std::string::npos) << outcome.text;
    EXPECT_NE(outcome.text.find(shortFile + ": "), std::string::npos) << outcome.text;
}

TEST_F(LinkRequests, ABusyCableRefusesAtOnceAndAWaitingReceiveGivesWay) {
    ASSERT_EQ(requestSend({fixture("prog1.85p")}, SendSource::Chosen), "");
    // The answer names all the files turned away and comes at once, without touching the transfer
    // that waits. Nothing of it appears in the outcome fetched below.
    EXPECT_EQ(requestSend({fixture("x.85n"), fixture("group.85g")}, SendSource::Dropped),
              "Another transfer is under way: " + fixture("x.85n") + " and " +
                  fixture("group.85g") +
                  " are not sent. Wait for it to end, or end it with Cancel transfer in the "
                  "window's menu.");
    EXPECT_EQ(requestReceive(folder.string()),
              "Another transfer is under way: nothing is received. Wait for it to end, or end it "
              "with Cancel "
              "transfer in the window's menu.");
    requestCancel();
    TransferOutcome outcome;
    // A cancelled send has an outcome even if the calculator never answered, because it must say
    // which variables did not go.
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(outcome.level, OutcomeLevel::NothingWent);
    EXPECT_EQ(outcome.text, "The transfer was cancelled.\n\nTransfer cancelled; not sent: PROG1 (" +
                                fixture("prog1.85p") + ").\n\nThe calculator keeps running.");

    // A receive the calculator has not begun: Send takes it back without a word, and Cancel
    // ends it quietly.
    ASSERT_EQ(requestReceive(folder.string()), "");
    LinkState state = linkState();
    // waitingReceive marks a receive that no variable has reached yet. In that state alone a send
    // may take its place.
    EXPECT_TRUE(state.busy && state.waitingReceive);
    EXPECT_EQ(windowTitle("Abacore 1.0", true),
              "Abacore 1.0 - REC - receiving, waiting for the calculator");
    const std::string notes = write("notes.txt", "hello");
    // rfind with position 0 can match only at the start, so this tests the beginning of the text.
    // Here the reason comes back directly, unlike on a free cable: the outcome belongs to a
    // transfer, and the waiting receive goes on.
    EXPECT_EQ(requestSend({notes}, SendSource::Dropped).rfind(notes + ": not a calculator file", 0),
              0u)
        << "refused at once";
    EXPECT_TRUE(linkState().waitingReceive)
        << "a drop with nothing to send leaves the receive waiting";
    // One good file is enough to replace the waiting receive, and the outcome below speaks of the
    // send alone.
    ASSERT_EQ(requestSend({fixture("x.85n")}, SendSource::Dropped), "");
    state = linkState();
    EXPECT_TRUE(state.busy && !state.waitingReceive);
    EXPECT_EQ(state.text, "sending X, waiting for the calculator");
    acceptAll();
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(outcome.level, OutcomeLevel::AllWell);
    EXPECT_EQ(outcome.text, "Sent to the calculator.\n\nSent X (" + fixture("x.85n") + ").");
    ASSERT_EQ(requestReceive(folder.string()), "");
    requestCancel();
    EXPECT_TRUE(linkIdle());
    // Nothing had begun, so there is nothing to tell: the cancelled receive leaves no outcome,
    // unlike the cancelled send above.
    EXPECT_FALSE(pollTransfer(outcome));
}

TEST_F(LinkRequests, TheTitleFollowsTheTransfer) {
    ASSERT_EQ(requestSend({fixture("prog1.85p")}, SendSource::Chosen), "");
    fake::Packet var, ack;
    // The handshake is played step by step instead of through acceptAll(), so that the test can
    // stop in the middle of the DATA packet.
    ASSERT_TRUE(fake::receive(var));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    ASSERT_TRUE(fake::send(fake::packet(0x09)));
    ASSERT_TRUE(fake::receive(ack));
    uint8_t b;
    // A packet starts with four bytes: machine, command and the length as a word. Eight bytes
    // therefore include four of the data, and 4 of 10 gives the 40 % below.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(fake::receiveByte(b));  // the header, 4 of 10 data bytes
    TransferOutcome outcome;
    EXPECT_FALSE(pollTransfer(outcome));
    EXPECT_EQ(windowTitle("Abacore 1.0", true), "Abacore 1.0 - REC - sending PROG1 40 %");
    // The other six data bytes and the two of the checksum. Only then may the calculator
    // acknowledge the packet.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(fake::receiveByte(b));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    fake::Packet eot;
    // After its last variable the computer sends the EOT, and the transfer counts as ended once
    // that is acknowledged.
    ASSERT_TRUE(fake::receive(eot));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(windowTitle("Abacore 1.0", true), "Abacore 1.0 - REC");

    // Receiving: the variable's name once its header has come.
    ASSERT_EQ(requestReceive(folder.string()), "");
    ASSERT_TRUE(fake::send(fake::packet(0x06, fake::header(10, 0x12, "PROG1"))));
    fake::Packet p;
    // The ACK and the CTS. The calculator's own ACK follows, but no data, which leaves the title
    // at 0 %.
    ASSERT_TRUE(fake::receive(p) && fake::receive(p));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    EXPECT_FALSE(pollTransfer(outcome));
    EXPECT_EQ(windowTitle("Abacore 1.0", false), "Abacore 1.0 - receiving PROG1 0 %");
    // The header has come, so this receive no longer gives way to a send, and cancelling it
    // produces an outcome.
    EXPECT_FALSE(linkState().waitingReceive);
    requestCancel();
    ASSERT_TRUE(pollTransfer(outcome));
    // Only the beginning is compared, so the wording after it may change without breaking the
    // test.
    EXPECT_EQ(
        outcome.text.rfind(
            "The transfer was cancelled.\n\nTransfer cancelled; PROG1 was not received whole", 0),
        0u)
        << outcome.text;
}

TEST_F(LinkRequests, TheReceiveFolderIsChecked) {
    const std::string file = write("file.txt", "x");
    const std::string missing = (folder / "missing").string();
    // A missing folder and a plain file are turned away with texts of their own, before anything
    // is armed.
    EXPECT_EQ(requestReceive(missing),
              "The folder " + missing + " does not exist: nothing is received.");
    EXPECT_EQ(requestReceive(file), file + " is not a folder: nothing is received.");
    EXPECT_TRUE(linkIdle());
    ASSERT_EQ(requestReceive(folder.string()), "");
    EXPECT_TRUE(linkState().waitingReceive);
    size_t entries = 0;
    // Leaves out the file this test wrote itself; whatever else is found would come from the
    // check.
    for (const auto& e : fs::directory_iterator(folder))
        entries += e.path().filename() != "file.txt";
    EXPECT_EQ(entries, 0u) << "the check of the folder leaves nothing behind";
    requestCancel();

    // A folder this user cannot write into (root may write anywhere: then nothing to see).
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);
    // Asks the system instead of assuming that the mode is obeyed: root passes this check in spite
    // of 0555, and the request would then rightly succeed.
    if (access(locked.c_str(), W_OK) != 0) {
        EXPECT_EQ(requestReceive(locked.string()),
                  "The folder " + locked.string() +
                      " cannot be written into (access denied): nothing is "
                      "received. Choose another folder.");
        EXPECT_TRUE(linkIdle());
    }
    chmod(locked.c_str(), 0755);
}

// Received files take the folder's own separator where the file calls know backslashes.
TEST_F(LinkRequests, ReceivedFileNamesInAWindowsFolder) {
    // A copy of the installed host with only the separators changed, so the naming rules of the
    // other platform can be tested here without its file calls.
    FileHost windowsNames = fileHost;
    windowsNames.folderSeparators = "\\/:";
    installFileHost(windowsNames);
    const LinkVariable program = variable(0x12, "PROG1", {0});
    EXPECT_EQ(receivedFileName("Z:\\calc\\received", program), "Z:\\calc\\received\\PROG1.85p");
    // A folder that already ends in a separator gets no second one.
    EXPECT_EQ(receivedFileName("Z:\\calc\\", program), "Z:\\calc\\PROG1.85p");
    // The separator already used in the folder is taken over, so a path with slashes stays uniform
    // even where backslashes are known.
    EXPECT_EQ(receivedFileName("Z:/calc", program), "Z:/calc/PROG1.85p");
    // The host is shared by the whole program: the last check needs the POSIX rules back, and so
    // do the tests that run afterwards.
    installFileHost(posixFileHost());
    EXPECT_EQ(receivedFileName("odd\\name", program), "odd\\name/PROG1.85p")
        << "a backslash is a letter here";
}

// Windows' device names get a name of their own on every platform; names that only look
// like one stay as they are.
TEST_F(LinkRequests, DeviceNamesGetANameOfTheirOwn) {
    const std::pair<const char*, const char*> cases[] = {
        {"CON", "CON_.85p"},   {"prn", "prn_.85p"},    {"Aux", "Aux_.85p"},   {"NUL", "NUL_.85p"},
        {"COM0", "COM0_.85p"}, {"com9", "com9_.85p"},  {"LPT1", "LPT1_.85p"}, {"lpt0", "lpt0_.85p"},
        {"CONS", "CONS.85p"},  {"COM10", "COM10.85p"}, {"LPT", "LPT.85p"},    {"NUL2", "NUL2.85p"},
        {"COMA", "COMA.85p"}};
    for (const auto& [name, file] : cases)
        EXPECT_EQ(receivedFileName("", variable(0x12, name, {0})), file) << name;
}

namespace {

const Bytes prog1Data{0x08, 0x00, 0x00, 'D', 'i', 's', 'p', ' ', '4', '2'};
const Bytes xData{0x00, 0x00, 0xFC, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x98};

// The calculator sends one variable as its LINK menu's SEND would.
void calculatorSends(const Bytes& header, const Bytes& data) {
    fake::Packet p;
    ASSERT_TRUE(fake::send(fake::packet(0x06, header)));
    ASSERT_TRUE(fake::receive(p) && fake::receive(p));
    ASSERT_TRUE(fake::send(fake::packet(0x56)));
    ASSERT_TRUE(fake::send(fake::packet(0x15, data)));
    ASSERT_TRUE(fake::receive(p));
}

void calculatorEnds() {
    ASSERT_TRUE(fake::send(fake::packet(0x92)));
    fake::Packet ack;
    ASSERT_TRUE(fake::receive(ack));
}

// A calculator file's bytes with its comment blanked: a received file equals the fixture so.
Bytes withoutComment(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes all(std::istreambuf_iterator<char>(in), {});
    if (all.size() > 53) std::fill(all.begin() + 11, all.begin() + 53, 0);
    return all;
}

// The POSIX calls on a disk with room for `writeBudget` more bytes.
size_t writeBudget = 0;
FileError writeWithinBudget(HostFile file, const void* buffer, size_t n, size_t& put) {
    put = 0;
    if (writeBudget == 0) return FileError::DiskFull;
    const size_t allowed = n < writeBudget ? n : writeBudget;
    const FileError error = posixFileHost().write(file, buffer, allowed, put);
    writeBudget -= put;
    return error;
}

}  // namespace

// The calculator has sent its variables whole when the folder turns out to be gone: they are
// kept until the user names a folder that takes them.
TEST_F(LinkRequests, VariablesReceivedIntoARemovedFolderAreKeptUntilWritten) {
    const fs::path inbox = folder / "inbox";
    fs::create_directory(inbox);
    ASSERT_EQ(requestReceive(inbox.string()), "");
    calculatorSends(fake::header(10, 0x12, "PROG1"), prog1Data);
    fs::remove_all(inbox);  // while the calculator goes on sending
    calculatorSends(fake::header(10, 0x00, "X"), xData);
    calculatorEnds();
    TransferOutcome outcome;
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(outcome.level, OutcomeLevel::NothingWent);
    EXPECT_TRUE(outcome.unwrittenKept);
    const std::string pending = (inbox / "PROG1.85p.receiving").string();
    EXPECT_EQ(outcome.text,
              "Nothing was received from the calculator.\n\nReceived PROG1 but could not write "
              "it: cannot write " +
                  pending +
                  " (no such file or folder); it is kept until it is written or discarded.\n"
                  "Received X but could not write it: cannot write " +
                  (inbox / "X.85n.receiving").string() +
                  " (no such file or folder); it is kept until it is written or discarded.\n\n"
                  "The calculator keeps running.\n\nPROG1 and X are kept in memory, not written "
                  "yet: choose another folder for them, or try " +
                  inbox.string() + " again.");
    EXPECT_EQ(unwrittenCount(), 2u);

    // Trying the missing folder again says so and keeps them.
    outcome = writeUnwritten(inbox.string());
    EXPECT_EQ(outcome.level, OutcomeLevel::NothingWent);
    EXPECT_TRUE(outcome.unwrittenKept);
    EXPECT_EQ(outcome.text.rfind("Nothing was written.\n\nThe folder " + inbox.string() +
                                     " does not exist: nothing is written.",
                                 0),
              0u)
        << outcome.text;
    EXPECT_EQ(unwrittenCount(), 2u);

    // Another folder takes them, oldest first, as the receive would have written them.
    const fs::path other = folder / "other";
    fs::create_directory(other);
    outcome = writeUnwritten(other.string());
    EXPECT_EQ(outcome.level, OutcomeLevel::AllWell);
    EXPECT_FALSE(outcome.unwrittenKept);
    EXPECT_EQ(outcome.text, "The received variables are written.\n\nReceived PROG1 as " +
                                (other / "PROG1.85p").string() + ".\nReceived X as " +
                                (other / "X.85n").string() + ".");
    EXPECT_EQ(withoutComment(other / "PROG1.85p"), withoutComment(fixture("prog1.85p")));
    EXPECT_EQ(withoutComment(other / "X.85n"), withoutComment(fixture("x.85n")));
    EXPECT_EQ(unwrittenCount(), 0u);
}

TEST(FileSelection, TheOpenDialogsListOfNames) {
    struct Case {
        std::string buffer;  // with its zeros
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {std::string("C:\\calc\\prog1.85p\0\0", 19), {"C:\\calc\\prog1.85p"}},
        {std::string("C:\\calc\0prog1.85p\0x.85n\0\0", 26),
         {"C:\\calc\\prog1.85p", "C:\\calc\\x.85n"}},
        {std::string("C:\\\0a.85p\0b.85g\0\0", 17), {"C:\\a.85p", "C:\\b.85g"}},
        {std::string("\0\0", 2), {}},
        {std::string("C:\\calc\0a.85p", 13),
         {"C:\\calc\\a.85p"}},  // no final zeros within the buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        // The size is passed along so that the search for zeros stays within the buffer: in the
        // last case, 13 bytes long, the final name ends where the buffer does.
        EXPECT_EQ(splitFileSelection(c.buffer.data(), c.buffer.size()), c.names);
    }
}

// A full disk: the variables stay kept while it is full and are written once there is room;
// discarding them is the user's word alone.
TEST_F(LinkRequests, VariablesReceivedOntoAFullDiskAreKeptUntilThereIsRoom) {
    FileHost full = posixFileHost();
    full.write = writeWithinBudget;
    installFileHost(full);
    writeBudget = 100;  // PROG1's file (83 bytes) fits, X's after it does not
    ASSERT_EQ(requestReceive(folder.string()), "");
    calculatorSends(fake::header(10, 0x12, "PROG1"), prog1Data);
    calculatorSends(fake::header(10, 0x00, "X"), xData);
    calculatorEnds();
    TransferOutcome outcome;
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(outcome.level, OutcomeLevel::SomeFailed);
    EXPECT_TRUE(outcome.unwrittenKept);
    EXPECT_NE(outcome.text.find("Received X but could not write it: cannot write " +
                                (folder / "X.85n.receiving").string() +
                                " (the disk is full); it is kept"),
              std::string::npos)
        << outcome.text;
    EXPECT_EQ(withoutComment(folder / "PROG1.85p"), withoutComment(fixture("prog1.85p")));
    EXPECT_FALSE(fs::exists(folder / "X.85n"));
    EXPECT_FALSE(fs::exists(folder / "X.85n.receiving")) << "nothing half written";

    outcome = writeUnwritten(folder.string());
    EXPECT_TRUE(outcome.unwrittenKept) << "the disk is still full";
    EXPECT_EQ(unwrittenNames(), std::vector<std::string>{"X"});

    // Another receive meanwhile adds what it cannot write; the list keeps its order.
    ASSERT_EQ(requestReceive(folder.string()), "");
    calculatorSends(fake::header(10, 0x12, "PROG2"), prog1Data);
    calculatorEnds();
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(unwrittenNames(), (std::vector<std::string>{"X", "PROG2"}));
    EXPECT_EQ(discardQuestion(),
              "Discard X and PROG2? They were received from the calculator but not written into "
              "any file; the calculator still has them, to send again.");

    writeBudget = 1 << 20;
    outcome = writeUnwritten(folder.string());
    EXPECT_EQ(outcome.level, OutcomeLevel::AllWell);
    EXPECT_FALSE(outcome.unwrittenKept);
    EXPECT_EQ(withoutComment(folder / "X.85n"), withoutComment(fixture("x.85n")));
    EXPECT_TRUE(fs::exists(folder / "PROG2.85p"));

    // Discarded at the user's word: nothing kept, nothing written.
    writeBudget = 0;
    ASSERT_EQ(requestReceive(folder.string()), "");
    calculatorSends(fake::header(10, 0x00, "Y"), xData);
    calculatorEnds();
    ASSERT_TRUE(pollTransfer(outcome));
    EXPECT_EQ(discardQuestion(),
              "Discard Y? It was received from the calculator but not written into any file; the "
              "calculator still has it, to send again.");
    discardUnwrittenVariables();
    EXPECT_EQ(unwrittenCount(), 0u);
    writeBudget = 1 << 20;
    outcome = writeUnwritten(folder.string());
    EXPECT_FALSE(outcome.unwrittenKept);
    EXPECT_FALSE(fs::exists(folder / "Y.85n"));
}
