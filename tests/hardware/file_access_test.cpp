// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading and writing whole files, and what a failed save leaves behind.
#include <unistd.h>

#include <cstring>

#include "tests/hardware/machine_fixture.h"

using FileAccessTest = MachineTest;

TEST_F(FileAccessTest, ReadsExactlyNBytes) {
    const fs::path name = folder / "data";
    for (size_t size : {size_t(0), size_t(9), size_t(10), size_t(11)}) {
        writeFile(name, pattern(size, 2));
        Bytes buffer(10, 0xEE);
        EXPECT_EQ(readWholeFile(name.c_str(), buffer.data(), 10), size >= 10 ? 1 : 0) << size;
        Bytes expected = pattern(size, 2);
        expected.resize(10, 0xEE);
        EXPECT_EQ(buffer, expected) << size;  // a short file's bytes are there all the same
    }
    uint8_t byte = 0;
    EXPECT_EQ(readWholeFile(name.c_str(), &byte, 0), 1);
    EXPECT_EQ(readWholeFile(folder.c_str(), &byte, 0), 0);
    EXPECT_EQ(readWholeFile(folder.c_str(), &byte, 1), 0);
    EXPECT_EQ(readWholeFile(nullptr, &byte, 1), 0);
    EXPECT_EQ(readWholeFile(name.c_str(), nullptr, 1), 0);
}

TEST_F(FileAccessTest, WriteReplacesAnExistingFileWhole) {
    const fs::path name = folder / "data";
    writeFile(name, pattern(40000, 4));
    const Bytes bytes = pattern(1000, 6);
    EXPECT_EQ(writeWholeFile(name.c_str(), bytes.data(), bytes.size()), 1);
    EXPECT_EQ(readFile(name), bytes);
    EXPECT_EQ(listing(folder), std::vector<std::string>{"data"});
    EXPECT_EQ(writeWholeFile(nullptr, bytes.data(), 1), 0);
    EXPECT_EQ(writeWholeFile(name.c_str(), nullptr, 1), 0);
    EXPECT_EQ(writeWholeFile("", bytes.data(), 1), 0);
}

// A file written in pieces: until the finish the name holds the old file and the new one sits
// beside it; the finish puts it in place whole (through a link: the target), a discard leaves
// everything as it was; a failed step removes the new file.
TEST_F(FileAccessTest, ReplacementInPiecesAppearsWholeAtTheFinish) {
    const fs::path name = folder / "data";
    writeFile(name, pattern(300, 1));
    static FileReplacement replacement;
    ASSERT_TRUE(startReplacement(replacement, name.c_str())) << saveFailureReason();
    const Bytes first = pattern(1000, 2), second = pattern(70000, 3);
    ASSERT_TRUE(writeReplacement(replacement, first.data(), first.size()));
    ASSERT_TRUE(writeReplacement(replacement, second.data(), second.size()));
    EXPECT_EQ(readFile(name), pattern(300, 1));
    EXPECT_EQ(listing(folder).size(), 2u);
    ASSERT_TRUE(finishReplacement(replacement)) << saveFailureReason();
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    EXPECT_EQ(readFile(name), whole);
    EXPECT_EQ(listing(folder), std::vector<std::string>{"data"});
    EXPECT_FALSE(writeReplacement(replacement, first.data(), 1));  // finished: nothing open
    EXPECT_FALSE(finishReplacement(replacement));

    ASSERT_TRUE(startReplacement(replacement, name.c_str()));
    ASSERT_TRUE(writeReplacement(replacement, first.data(), first.size()));
    discardReplacement(replacement);
    EXPECT_EQ(readFile(name), whole);
    EXPECT_EQ(listing(folder), std::vector<std::string>{"data"});

    fs::create_directory(folder / "real");
    writeFile(folder / "real" / "target", pattern(10, 4));
    fs::create_symlink(folder / "real" / "target", folder / "link");
    ASSERT_TRUE(startReplacement(replacement, (folder / "link").c_str()));
    ASSERT_TRUE(writeReplacement(replacement, first.data(), first.size()));
    ASSERT_TRUE(finishReplacement(replacement));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(readFile(folder / "real" / "target"), first);
    EXPECT_EQ(listing(folder / "real"), std::vector<std::string>{"target"});

    EXPECT_FALSE(startReplacement(replacement, (folder / "real").c_str()));
    EXPECT_EQ(std::string(saveFailureReason()),
              (folder / "real").string() + " is a folder; it was left as it is");
    EXPECT_FALSE(startReplacement(replacement, (folder / "missing" / "x").c_str()));
    EXPECT_STREQ(saveFailureReason(), "its folder does not exist");
    EXPECT_FALSE(replacement.open);
}

// A link under the name the save once used for its new file is never written through; it is
// another file now and stays as it is.
TEST_F(FileAccessTest, StalePendingFileIsNotFollowed) {
    const fs::path name = folder / "data";
    fs::create_directory(folder / "elsewhere");
    writeFile(folder / "elsewhere" / "victim", pattern(50, 1));
    fs::create_symlink(folder / "elsewhere" / "victim", folder / "data.saving");
    const Bytes bytes = pattern(100, 8);
    EXPECT_EQ(writeWholeFile(name.c_str(), bytes.data(), bytes.size()), 1);
    EXPECT_EQ(readFile(name), bytes);
    EXPECT_FALSE(fs::is_symlink(name));
    EXPECT_EQ(readFile(folder / "elsewhere" / "victim"), pattern(50, 1));
    EXPECT_TRUE(fs::is_symlink(folder / "data.saving"));
    EXPECT_EQ((listing(folder)), (std::vector<std::string>{"data", "data.saving", "elsewhere"}));
}

TEST_F(FileAccessTest, DirectoryAsFileNameFailsAndStaysADirectory) {
    fs::create_directory(folder / "adir");
    writeFile(folder / "adir" / "inside", pattern(5, 0));
    const Bytes bytes = pattern(100, 8);
    for (const fs::path& name : {folder / "adir", fs::path((folder / "adir").string() + "/")}) {
        EXPECT_EQ(writeWholeFile(name.c_str(), bytes.data(), bytes.size()), 0) << name;
        EXPECT_TRUE(fs::is_directory(folder / "adir"));
        EXPECT_EQ(listing(folder / "adir"), std::vector<std::string>{"inside"});
        EXPECT_EQ(listing(folder), std::vector<std::string>{"adir"});
    }
}

// Names of 259 characters fit the name buffers and work; 260 and more never reach the buffers
// but the file functions take them.
TEST_F(FileAccessTest, LongNames) {
    for (size_t length : {size_t(259), size_t(260), size_t(600)}) {
        SCOPED_TRACE(length);
        fs::path dir = folder;
        while ((dir / std::string(150, 'd')).string().size() + 100 < length)
            dir /= std::string(150, 'd');
        fs::create_directories(dir);
        std::string name = (dir / "").string();
        name += std::string(length - name.size(), 'f');
        ASSERT_EQ(name.size(), length);
        Bytes bytes = pattern(sizeof(StateFile), unsigned(length));
        bytes[0x801D] &= 0x07;  // a page in range, so that loading takes it unchanged
        EXPECT_EQ(writeWholeFile(name.c_str(), bytes.data(), bytes.size()), 1);
        Bytes back(bytes.size());
        EXPECT_EQ(readWholeFile(name.c_str(), back.data(), back.size()), 1);
        EXPECT_EQ(back, bytes);
        if (length < fileNameCapacity) {
            EXPECT_TRUE(setStateFileName(name.c_str()));
            ASSERT_EQ(loadState(), 1);
            EXPECT_FALSE(coldStart);
            EXPECT_EQ(saveState(), 1);
            EXPECT_EQ(readFile(name), bytes);
        }
        fs::remove(name);
    }
}

// A small tmpfs of the test's own, for a disk that fills up or turns read-only. Mounting needs
// root (or the capability); without it the tests that need one are skipped.
class SaveFailureTest : public MachineTest {
protected:
    fs::path mountPoint;
    bool mounted = false;

    void TearDown() override {
        if (mounted) std::system(("umount " + mountPoint.string()).c_str());
        MachineTest::TearDown();
    }

    bool mountTmpfs(const char* size) {
        mountPoint = folder / "disk";
        fs::create_directory(mountPoint);
        std::string command = "mount -t tmpfs -o size=" + std::string(size) + " abacore-test " +
                              mountPoint.string() + " 2>/dev/null";
        mounted = std::system(command.c_str()) == 0;
        return mounted;
    }

    // A state file the user already has, written by the test, and a machine different from it.
    Bytes placeOldStateFile(const fs::path& dir) {
        const Bytes old = pattern(sizeof(StateFile), 21);
        writeFile(dir / "Ti85stat.bin", old);
        EXPECT_TRUE(setStateFileName((dir / "Ti85stat.bin").c_str()));
        std::memset(ram, 0x77, ramSize);
        regs.pc = 0x1234;
        return old;
    }
};

TEST_F(SaveFailureTest, FullDiskKeepsTheOldFile) {
    if (!mountTmpfs("128k")) GTEST_SKIP() << "cannot mount a tmpfs here";
    const Bytes old = placeOldStateFile(mountPoint);
    {  // fill what is left of the disk
        std::FILE* filler = std::fopen((mountPoint / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const Bytes block(512, 0xFF);
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    EXPECT_EQ(saveState(), 0);
    EXPECT_STREQ(saveFailureReason(), "the disk is full");
    EXPECT_EQ(readFile(mountPoint / "Ti85stat.bin"), old);
    EXPECT_EQ(listing(mountPoint), (std::vector<std::string>{"Ti85stat.bin", "filler"}));

    fs::remove(mountPoint / "filler");  // with room for both files the same save goes through
    EXPECT_EQ(saveState(), 1);
    EXPECT_EQ(readFile(mountPoint / "Ti85stat.bin"),
              Bytes(reinterpret_cast<uint8_t*>(&stateImage),
                    reinterpret_cast<uint8_t*>(&stateImage) + sizeof stateImage));
    EXPECT_EQ(listing(mountPoint), std::vector<std::string>{"Ti85stat.bin"});
}

TEST_F(SaveFailureTest, UnwritableFolderKeepsTheOldFile) {
    fs::path dir;
    if (geteuid() == 0) {  // root writes anywhere on a writable disk: make the disk read-only
        if (!mountTmpfs("1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
        dir = mountPoint;
    } else {
        dir = folder / "locked";
        fs::create_directory(dir);
    }
    const Bytes old = placeOldStateFile(dir);
    if (mounted) {
        ASSERT_EQ(std::system(("mount -o remount,ro " + dir.string()).c_str()), 0);
    } else {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_EQ(saveState(), 0);
    EXPECT_STREQ(saveFailureReason(), mounted ? "the disk is read-only"
                                              : "this user may not create files in its folder");
    EXPECT_EQ(readFile(dir / "Ti85stat.bin"), old);
    EXPECT_EQ(listing(dir), std::vector<std::string>{"Ti85stat.bin"});
    if (!mounted) fs::permissions(dir, fs::perms::owner_all);
}
