// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/lcd.h"

#include "tests/hardware/machine_fixture.h"

using LcdTest = MachineTest;

namespace {

// The 0xEE fill exposes bytes that copyLcdPicture leaves unwritten, most plainly with the display
// off, when the whole picture must be 0.
Bytes picture() {
    Bytes bytes(lcdBytes, 0xEE);
    copyLcdPicture(bytes.data());
    return bytes;
}

// A row takes 16 bytes and a byte's top bit is its leftmost pixel: x 10, y 1 is bit 5 (0x20) of
// byte 17, address 0xFC11.
bool pixel(const Bytes& picture, unsigned x, unsigned y) {
    return picture[y * 16 + x / 8] >> (7 - x % 8) & 1;
}

}  // namespace

TEST_F(LcdTest, SourceFollowsBitThreeOfPort3) {
    // As 7 is odd, 256 neighbouring bytes all differ, so a picture shifted by a few bytes would
    // not match.
    for (int i = 0; i < int(lcdBytes); ++i) writeByte(uint16_t(0xFC00 + i), uint8_t(i * 7 + 1));
    const Bytes display(ram + lcdRamOffset, ram + ramSize);
    // 0x08 sets bit 3 alone and 0xF7 sets every other bit, so no other bit can be the one that
    // decides.
    struct Case {
        uint8_t latch;
        bool on;
    } cases[] = {{0x0B, true},  {0x08, true},  {0xFF, true},
                 {0x03, false}, {0x00, false}, {0xF7, false}};
    for (const Case& c : cases) {
        portOut(3, c.latch);
        EXPECT_EQ(lcdEnabled(), c.on) << int(c.latch);
        EXPECT_EQ(lcdSource(), c.on ? ram + lcdRamOffset : blankScreen) << int(c.latch);
        EXPECT_EQ(picture(), c.on ? display : Bytes(lcdBytes, 0)) << int(c.latch);
    }
    EXPECT_EQ(Bytes(ram + lcdRamOffset, ram + ramSize), display);  // switching off kept the memory
    EXPECT_EQ(Bytes(blankScreen, blankScreen + lcdBytes), Bytes(lcdBytes, 0));
}

TEST_F(LcdTest, BeforeAnyLoadTheLcdIsOff) {
    writeByte(0xFC00, 0xFF);
    // SetUp leaves the latches zero, so bit 3 is clear until resetMachine.
    EXPECT_FALSE(lcdEnabled());
    EXPECT_EQ(lcdSource(), blankScreen);
    resetMachine();
    EXPECT_TRUE(lcdEnabled());
}

TEST_F(LcdTest, CornerPixels) {
    portOut(3, 0x0B);
    struct Case {
        uint16_t address;
        uint8_t value;
        unsigned x, y;
    } cases[] = {{0xFC00, 0x80, 0, 0},
                 {0xFFFF, 0x01, 127, 63},
                 {0xFC0F, 0x01, 127, 0},
                 {0xFFF0, 0x80, 0, 63},
                 {0xFC11, 0x20, 10, 1}};
    for (const Case& c : cases) {
        // Without this the previous case's pixel would still be lit and the count would exceed
        // one.
        std::memset(ram + lcdRamOffset, 0, lcdBytes);
        writeByte(c.address, c.value);
        const Bytes p = picture();
        int lit = 0;
        for (unsigned y = 0; y < lcdHeight; ++y)
            for (unsigned x = 0; x < lcdWidth; ++x) lit += pixel(p, x, y);
        EXPECT_EQ(lit, 1);
        EXPECT_TRUE(pixel(p, c.x, c.y)) << c.x << "," << c.y;
    }
}
