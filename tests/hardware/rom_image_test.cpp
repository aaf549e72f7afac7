// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstring>

#include "tests/hardware/machine_fixture.h"

// Gives each test its own ROM file name in the scratch folder. The base SetUp has to run first: it
// creates the folder and also resets the file names, which would undo setRomFileName.
class RomImageTest : public MachineTest {
protected:
    std::string romName;

    void SetUp() override {
        MachineTest::SetUp();
        romName = (folder / "Ti85rom.bin").string();
        EXPECT_TRUE(setRomFileName(romName.c_str()));
    }

    // An image of the given size with the version mark in place.
    static Bytes image(size_t size) {
        Bytes bytes = pattern(size, 1);
        if (size >= 0x328E) std::memcpy(bytes.data() + 0x328A, "10.0", 4);
        return bytes;
    }

    // Reads through the processor's memory map. The pattern from image() has 0x45, 0x5D and 0x0A
    // at these addresses, so the checks pass only if loadRom applied its patches.
    static void expectPatched() {
        EXPECT_EQ(readByte(0x0141), 0x39);
        EXPECT_EQ(readByte(0x0149), 0x01);
        EXPECT_EQ(readByte(0x0158), 0x01);
    }
};

TEST_F(RomImageTest, SizesNearTheImage) {
    // 131072 bytes is the least accepted. A longer file loads too, but just its first romSize
    // bytes count. The 0x4000 case carries a whole version mark and still fails, for its size.
    const std::pair<size_t, int> cases[] = {{0, -1},     {1, -1},     {0x4000, -1}, {131071, -1},
                                            {131072, 1}, {131073, 1}, {262144, 1}};
    for (auto [size, result] : cases) {
        SCOPED_TRACE(size);
        // Keeps an image loaded by an earlier case from passing for this one's.
        std::memset(romImage, 0, romSize);
        const Bytes file = image(size);
        writeFile(romName, file);
        ASSERT_EQ(loadRom(), result);
        if (result == 1) {
            Bytes expected(file.begin(), file.begin() + romSize);
            for (const RomPatch& patch : romPatches) expected[patch.offset] = patch.value;
            EXPECT_EQ(Bytes(romImage, romImage + romSize), expected);
            expectPatched();
        }
    }
}

TEST_F(RomImageTest, EachByteOfTheVersionMarkCounts) {
    for (uint32_t offset = 0x328A; offset <= 0x328E; ++offset) {
        SCOPED_TRACE(offset);
        Bytes file = image(romSize);
        file[offset] ^= 0x01;  // "00.0", "11.0", "10/0", "10.1", then the byte after the mark
        writeFile(romName, file);
        // A wrong mark gives -2, yet the image is loaded and patched all the same. The first round
        // proves it, as the ROM is still zero from SetUp.
        EXPECT_EQ(loadRom(), offset < 0x328E ? -2 : 1);
        expectPatched();
    }
}

TEST_F(RomImageTest, UnreadableNamesFail) {
    fs::create_directory(folder / "adir");
    for (const std::string& name :
         {(folder / "adir").string(), (folder / "missing.bin").string(), std::string()}) {
        // The setter accepts a folder, a missing file and an empty name alike; the failure comes
        // only from loadRom.
        EXPECT_TRUE(setRomFileName(name.c_str()));
        EXPECT_EQ(loadRom(), -1) << name;
    }
}
