// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a save may replace, and how it replaces it, on the real file system through the POSIX
// file calls: the kinds of file that can stand under the state file's name, pipes and devices
// that must not block a start, long names, permission bits, links planted at the new file's
// name, and two savers racing while one of them is killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <thread>

#include "tests/hardware/machine_fixture.h"

namespace {

// The file calls as they were before any program installed its own (constant-initialised, so
// this copy is taken before any test runs).
const FileHost initialFileHost = fileHost;

// One entry of a folder as lstat sees it: the kind ('f' file, 'd' folder, 'l' link, 'p' pipe,
// 'c' device), the permission bits and, for a file, its bytes, for a link, where it points.
struct Entry {
    char kind = '?';
    unsigned mode = 0;
    std::string content;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << entry.kind << " " << std::oct << entry.mode << std::dec << " ";
    if (entry.kind == 'l') {
        *out << "-> " << entry.content;
    } else {
        *out << entry.content.size() << " bytes";
    }
}

using Snapshot = std::map<std::string, Entry>;

Entry entryOf(const fs::path& path) {
    struct stat info;
    Entry entry;
    if (lstat(path.c_str(), &info) != 0) return entry;
    entry.mode = info.st_mode & 07777;
    if (S_ISREG(info.st_mode)) {
        entry.kind = 'f';
        std::ifstream in(path, std::ios::binary);
        entry.content.assign(std::istreambuf_iterator<char>(in), {});
    } else if (S_ISDIR(info.st_mode)) {
        entry.kind = 'd';
    } else if (S_ISLNK(info.st_mode)) {
        entry.kind = 'l';
        entry.content = fs::read_symlink(path).string();
    } else if (S_ISFIFO(info.st_mode)) {
        entry.kind = 'p';
    } else if (S_ISCHR(info.st_mode)) {
        entry.kind = 'c';
    }
    return entry;
}

// Everything under a folder, links not followed.
Snapshot snapshot(const fs::path& dir) {
    Snapshot entries;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        entries[item.path().lexically_relative(dir).string()] = entryOf(item.path());
    return entries;
}

std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

mode_t currentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Runs `body` in a child process and gives its exit code, or -1 when it did not end within
// ten seconds (it is killed then): a call that blocks fails the test instead of hanging it.
// The child may send a text back through `sendText`.
struct ChildResult {
    int code = -1;
    std::string text;
};

ChildResult inChild(const std::function<int(int textFd)>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        _exit(body(pipeEnds[1]));
    }
    close(pipeEnds[1]);
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(pipeEnds[0]);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.text.append(buffer, size_t(n));
    close(pipeEnds[0]);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    return result;
}

void sendText(int fd, const char* text) {
    for (size_t done = 0, n = std::strlen(text); done < n;) {
        ssize_t put = write(fd, text + done, n - done);
        if (put <= 0) return;
        done += size_t(put);
    }
}

// saveState in a child: 0 or 1, and the reason it gave.
ChildResult saveInChild() {
    return inChild([](int fd) {
        int result = saveState();
        sendText(fd, saveFailureReason());
        return result;
    });
}

class SaveProtectionTest : public MachineTest {
protected:
    std::string stateName;
    Bytes machine;  // what saveState writes

    void SetUp() override {
        MachineTest::SetUp();
        stateName = (folder / "Ti85stat.bin").string();
        EXPECT_TRUE(setStateFileName(stateName.c_str()));
        setMachine(0x5A);
    }

    void setMachine(unsigned seed) {
        const Bytes ramBytes = pattern(ramSize, seed);
        std::memcpy(ram, ramBytes.data(), ramSize);
        regs = {};
        regs.pc = uint16_t(0x1200 + seed);
        regs.sp = 0xF000;
        stateImage.registerSlot = regs;
        const auto* p = reinterpret_cast<const uint8_t*>(&stateImage);
        machine.assign(p, p + sizeof stateImage);
    }

    static Bytes oldState() { return pattern(sizeof(StateFile), 33); }
};

void makeNothing(const fs::path&, const fs::path&) {}

void makeFileOf(size_t size, const fs::path& name, mode_t mode = 0644) {
    const std::string bytes(size, 'o');
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(size));
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
}

struct ExistingCase {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& name)> make;
    bool device;          // needs a device node of the test's own (mknod: root only)
    const char* reason;   // what the reason says after the name (nullptr: the save works)
    const char* written;  // where the bytes go when it works, relative to the folder
    int mode;             // the permission bits the written file has (-1: the default)
};

const ExistingCase existingCases[] = {
    {"no file", makeNothing, false, nullptr, "Ti85stat.bin", -1},
    {"a state file", [](auto&, auto& name) { makeFileOf(32800, name); }, false, nullptr,
     "Ti85stat.bin", 0644},
    {"a state file rw-r-----", [](auto&, auto& name) { makeFileOf(32800, name, 0640); }, false,
     nullptr, "Ti85stat.bin", 0640},
    {"a state file rw----rw-", [](auto&, auto& name) { makeFileOf(32800, name, 0606); }, false,
     nullptr, "Ti85stat.bin", 0606},
    {"a ROM image", [](auto&, auto& name) { makeFileOf(131072, name); }, false,
     " is not a calculator state file; it was left as it is (it has 131072 bytes; a state file has "
     "32800)",
     nullptr, 0},
    {"a short file", [](auto&, auto& name) { makeFileOf(100, name); }, false,
     " is not a calculator state file; it was left as it is (it has 100 bytes", nullptr, 0},
    {"an empty file", [](auto&, auto& name) { makeFileOf(0, name); }, false,
     " is not a calculator state file; it was left as it is (it has 0 bytes", nullptr, 0},
    {"a file of 32801 bytes", [](auto&, auto& name) { makeFileOf(32801, name); }, false,
     " is not a calculator state file; it was left as it is (it has 32801 bytes", nullptr, 0},
    {"a folder",
     [](auto&, auto& name) {
         fs::create_directory(name);
         makeFileOf(32800, name / "inside");
     },
     false, " is not a calculator state file; it was left as it is (it is a folder)", nullptr, 0},
    {"a pipe", [](auto&, auto& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }, false,
     " is not a calculator state file; it was left as it is (it is a device or a pipe)", nullptr,
     0},
    {"a device (as /dev/null)",
     [](auto&, auto& name) { ASSERT_EQ(mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
     true, " is not a calculator state file; it was left as it is (it is a device or a pipe)",
     nullptr, 0},
    {"a read-only state file", [](auto&, auto& name) { makeFileOf(32800, name, 0444); }, false,
     " is read-only; it was left as it is", nullptr, 0},
    {"a state file no one may write", [](auto&, auto& name) { makeFileOf(32800, name, 0000); },
     false, " is read-only; it was left as it is", nullptr, 0},
    {"a link to a state file",
     [](auto& folder, auto& name) {
         fs::create_directory(folder / "elsewhere");
         makeFileOf(32800, folder / "elsewhere" / "state.bin", 0640);
         fs::create_symlink("elsewhere/state.bin", name);
     },
     false, nullptr, "elsewhere/state.bin", 0640},
    {"a link to a link to a state file",
     [](auto& folder, auto& name) {
         fs::create_directory(folder / "elsewhere");
         makeFileOf(32800, folder / "elsewhere" / "state.bin");
         fs::create_symlink(folder / "elsewhere" / "state.bin", folder / "elsewhere" / "link");
         fs::create_symlink(folder / "elsewhere" / "link", name);
     },
     false, nullptr, "elsewhere/state.bin", 0644},
    {"a dangling link",
     [](auto& folder, auto& name) {
         fs::create_directory(folder / "elsewhere");
         fs::create_symlink(folder / "elsewhere" / "missing.bin", name);
     },
     false, " is a link to a file that does not exist; it was left as it is", nullptr, 0},
    {"a link to a ROM image",
     [](auto& folder, auto& name) {
         makeFileOf(131072, folder / "rom.bin");
         fs::create_symlink("rom.bin", name);
     },
     false, " is not a calculator state file; it was left as it is (it has 131072 bytes", nullptr,
     0},
    {"a link to a read-only state file",
     [](auto& folder, auto& name) {
         makeFileOf(32800, folder / "old.bin", 0444);
         fs::create_symlink("old.bin", name);
     },
     false, " is read-only; it was left as it is", nullptr, 0},
};

// Whatever stands under the name: a state file (or a link to one) is replaced whole, keeping its
// bits and the link; anything else is left exactly as it was, with nothing added beside it.
// Each save runs in a child, so that one that blocks on a pipe fails instead of hanging.
TEST_F(SaveProtectionTest, WhatStandsUnderTheNameDecides) {
    const bool devicesAllowed = mknod((folder / "try").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (const ExistingCase& c : existingCases) {
        SCOPED_TRACE(c.what);
        if (c.device && !devicesAllowed) {
            std::printf("skipped without the right to make a device node: %s\n", c.what);
            continue;
        }
        fs::remove_all(folder);
        fs::create_directory(folder);
        c.make(folder, stateName);
        const Snapshot before = snapshot(folder);

        const ChildResult saved = saveInChild();
        ASSERT_NE(saved.code, -1) << "the save did not end within ten seconds";
        Snapshot expected = before;
        if (c.reason) {
            EXPECT_EQ(saved.code, 0);
            EXPECT_EQ(saved.text.rfind(stateName + c.reason, 0), 0u) << saved.text;
        } else {
            EXPECT_EQ(saved.code, 1) << saved.text;
            EXPECT_EQ(saved.text, "");
            const int mode = c.mode >= 0 ? c.mode : int(0666 & ~currentUmask());
            expected[c.written] = Entry{'f', unsigned(mode), asText(machine)};
        }
        EXPECT_EQ(snapshot(folder), expected);
    }
}

// A pipe or a device given as the ROM or the state file is not read: the start goes on at
// once, with the ROM's failure or a cold start.
TEST_F(SaveProtectionTest, PipesAndDevicesDoNotBlockTheStart) {
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
    for (const char* name : {"pipe", "/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(name);
        const std::string path = name[0] == '/' ? std::string(name) : (folder / name).string();
        EXPECT_TRUE(setRomFileName(path.c_str()));
        ChildResult rom = inChild([](int) { return loadRom() + 2; });
        EXPECT_EQ(rom.code, 1) << "loadRom gave " << rom.code - 2
                               << " (-1 expected; -3: it blocked)";

        EXPECT_TRUE(setStateFileName(path.c_str()));
        ChildResult state = inChild([](int) {
            std::memset(ram, 0x3C, ramSize);
            coldStart = false;
            return loadState() == 1 && coldStart && ram[0] == 0x3C ? 1 : 0;
        });
        EXPECT_EQ(state.code, 1) << "-1: it blocked";
    }
}

// The new file's name is short and of its own: a last name component as long as the file
// system allows can be saved, and one longer than that fails with a reason.
TEST_F(SaveProtectionTest, LongestNamesSave) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder);  // the state file's name alone, as long as it gets
    for (size_t length : {size_t(249), size_t(250), size_t(254), size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        EXPECT_TRUE(setStateFileName(name.c_str()));
        writeFile(name, oldState());
        EXPECT_EQ(saveState(), 1) << saveFailureReason();
        EXPECT_EQ(readFile(name), machine);
        EXPECT_EQ(loadState(), 1);
        EXPECT_FALSE(coldStart);
        fs::remove(name);
    }
    EXPECT_TRUE(setStateFileName(std::string(256, 'n').c_str()));
    EXPECT_EQ(saveState(), 0);
    EXPECT_STREQ(saveFailureReason(), "the name is too long for the file system");
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(folder));
}

// The host's calls with a hand in the new file's creation: `before` runs first, with the name
// the save is about to create.
struct CreationSpy {
    static inline std::function<void(const char*)> before;
    static inline std::vector<std::string> names;

    static FileHost install() {
        names.clear();
        FileHost host = posixFileHost();
        host.createExclusive = [](const char* path, uint32_t permissions, HostFile& file) {
            names.emplace_back(path);
            if (before) before(path);
            return posixFileHost().createExclusive(path, permissions, file);
        };
        installFileHost(host);
        return host;
    }
};

// A link planted under the very name the save is about to create (an attacker who wins every
// race) is never written through: the save takes another name, or, when every name it tries is
// taken, fails and leaves everything as it was.
TEST_F(SaveProtectionTest, LinksPlantedAtTheNewFilesNameAreNotFollowed) {
    fs::create_directory(folder / "elsewhere");
    const fs::path victim = folder / "elsewhere" / "victim";
    writeFile(victim, pattern(50, 1));
    writeFile(stateName, oldState());
    for (int planted : {1, 5, 1000}) {
        SCOPED_TRACE(planted);
        int count = 0;
        std::vector<std::string> plantedNames;
        CreationSpy::before = [&](const char* path) {
            if (count++ >= planted) return;
            fs::create_symlink(victim, path);
            plantedNames.emplace_back(path);
        };
        CreationSpy::install();
        const int result = saveState();
        CreationSpy::before = nullptr;
        EXPECT_EQ(readFile(victim), pattern(50, 1));
        for (const std::string& name : plantedNames) {
            EXPECT_TRUE(fs::is_symlink(name)) << name;
            fs::remove(name);
        }
        if (planted < 100) {
            EXPECT_EQ(result, 1) << saveFailureReason();
            EXPECT_EQ(readFile(stateName), machine);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_STREQ(saveFailureReason(),
                         "no new file could be created beside it: every name tried was taken");
            EXPECT_EQ(readFile(stateName), oldState());
        }
        EXPECT_EQ(listing(folder), (std::vector<std::string>{"Ti85stat.bin", "elsewhere"}));
        writeFile(stateName, oldState());
    }
}

// Every name tried lies in the state file's folder, is short, and differs from the others.
TEST_F(SaveProtectionTest, TheNewFileHasAShortNameOfItsOwnInTheSameFolder) {
    CreationSpy::before = [](const char* path) {
        if (CreationSpy::names.size() <= 20) writeFile(path, {});  // taken: try another
    };
    CreationSpy::install();
    EXPECT_EQ(saveState(), 1);
    CreationSpy::before = nullptr;
    std::vector<std::string> names = CreationSpy::names;
    ASSERT_EQ(names.size(), 21u);
    for (const std::string& name : names) {
        EXPECT_EQ(fs::path(name).parent_path(), folder) << name;
        EXPECT_LE(fs::path(name).filename().string().size(), 20u) << name;
        fs::remove(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(listing(folder), std::vector<std::string>{"Ti85stat.bin"});
}

// A save removes the temporaries that killed saves and recordings left in its folder: only ours
// (".abacore-" and eight hex digits, a regular file), only when nothing has written them for
// ten minutes, and never one that another saver still holds (here a second process that
// created it as a save does); once that saver is killed, the next save removes its file too.
TEST_F(SaveProtectionTest, StaleTemporariesOfKilledSavesAreRemoved) {
    const auto age = [&](const std::string& name, int seconds) {
        const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
            << name;
    };
    const char* kept[] = {".abacore-1234567",   ".abacore-123456789", ".abacore-DEADBEEF",
                          "x.abacore-12345678", ".abacore-1234567g",  ".abacore-fresh000"};
    for (const char* name : kept) {
        writeFile(folder / name, {1});
        age(name, 3600);
    }
    writeFile(folder / ".abacore-00fe55e1", {1});  // too new: a save may be writing it
    fs::create_directory(folder / ".abacore-0000d1e0");
    age(".abacore-0000d1e0", 3600);
    fs::create_symlink("Ti85stat.bin", folder / ".abacore-11111111");
    age(".abacore-11111111", 3600);
    for (const char* name : {".abacore-0badc0de", ".abacore-99999999"}) {
        writeFile(folder / name, pattern(sizeof(StateFile), 3));
        age(name, 3600);
    }

    // Another saver holding its temporary open, last written an hour ago.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string held = (folder / ".abacore-a11be000").string();
    pid_t saver = fork();
    if (saver == 0) {
        HostFile file = 0;
        if (fileHost.createExclusive(held.c_str(), defaultPermissions, file) != FileError::None)
            _exit(1);
        const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        futimens(int(file), times);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    EXPECT_EQ(saveState(), 1);
    std::vector<std::string> expected{".abacore-00fe55e1", ".abacore-0000d1e0", ".abacore-11111111",
                                      ".abacore-a11be000", "Ti85stat.bin"};
    expected.insert(expected.end(), std::begin(kept), std::end(kept));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(folder), expected);

    kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    close(ready[0]);
    close(ready[1]);
    FileReplacement recording;  // a recording's start sweeps the folder too
    ASSERT_TRUE(startReplacement(recording, (folder / "x.gif").c_str()));
    discardReplacement(recording);
    expected.erase(std::find(expected.begin(), expected.end(), ".abacore-a11be000"));
    EXPECT_EQ(listing(folder), expected);
}

// Until a program installs its file calls, nothing is read and nothing written.
TEST_F(SaveProtectionTest, WithoutFileCallsNoFileIsTouched) {
    writeFile(stateName, oldState());
    writeFile(folder / "Ti85rom.bin", pattern(131072, 2));
    EXPECT_TRUE(setRomFileName((folder / "Ti85rom.bin").c_str()));
    installFileHost(initialFileHost);
    const Snapshot before = snapshot(folder);
    EXPECT_EQ(loadRom(), -1);
    EXPECT_EQ(loadState(), 1);
    EXPECT_TRUE(coldStart);
    EXPECT_EQ(saveState(), 0);
    EXPECT_EQ(snapshot(folder), before);
}

// Two programs saving the same file again and again, one of them killed at some moment: the
// other's saves all work, and the file is always one of the two states whole. A killed saver
// may leave its new file behind, under a name of its own.
TEST_F(SaveProtectionTest, TwoSaversOneKilledLeaveOneStateWhole) {
    setMachine(0xA1);
    const Bytes stateA = machine;
    setMachine(0xB2);
    const Bytes stateB = machine;
    writeFile(stateName, stateA);
    std::mt19937 random(12345);
    int endedWithB = 0;
    constexpr int rounds = 150;
    for (int round = 0; round < rounds; ++round) {
        auto saver = [](unsigned seed, int saves) {
            pid_t child = fork();
            if (child != 0) return child;
            const Bytes ramBytes = pattern(ramSize, seed);
            std::memcpy(ram, ramBytes.data(), ramSize);
            regs = {};
            regs.pc = uint16_t(0x1200 + seed);
            regs.sp = 0xF000;
            int failures = 0;
            for (int i = 0; i < saves; ++i) failures += saveState() == 1 ? 0 : 1;
            _exit(failures);
        };
        pid_t killed = saver(0xA1, 1000);
        pid_t survivor = saver(0xB2, 3);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
        kill(killed, SIGKILL);
        int status = 0;
        waitpid(killed, &status, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(survivor, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(survivor, SIGKILL);
                waitpid(survivor, &status, 0);
                FAIL() << "the surviving saver did not end within 20 s";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "round " << round << ": the other saver's saves failed: " << status;
        const Bytes now = readFile(stateName);
        ASSERT_EQ(now.size(), sizeof(StateFile)) << "round " << round;
        ASSERT_TRUE(now == stateA || now == stateB) << "round " << round;
        endedWithB += now == stateB ? 1 : 0;
        for (const std::string& name : listing(folder))
            if (name != "Ti85stat.bin") fs::remove(folder / name);
    }
    EXPECT_GT(endedWithB, 0);
}

}  // namespace
