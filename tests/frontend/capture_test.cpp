// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Screen capture: the PNG and GIF encoders and the recorder, each file decoded by ImageMagick
// (convert, identify) rather than by a reader of our own, pixel for pixel; the recorder's files
// written through the real POSIX file calls, with a full disk, a read-only disk, a missing
// folder, a name too long and a folder that goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/capture/capture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/capture/picture_encoding.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/lcd_shades.h"
#include "hardware/file_host.h"
#include "tests/temporary_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

struct Picture {
    uint8_t bytes[lcdBytes] = {};
    bool lit(uint32_t column, uint32_t row) const {
        return bytes[row * 16 + column / 8] & (0x80 >> (column % 8));
    }
    void set(uint32_t column, uint32_t row, bool on) {
        uint8_t& byte = bytes[row * 16 + column / 8];
        const auto bit = static_cast<uint8_t>(0x80 >> (column % 8));
        byte = on ? byte | bit : byte & ~bit;
    }
};

// Noise from a seed: hard to compress, and every pixel counts.
Picture noise(uint32_t seed) {
    Picture p;
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : p.bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return p;
}

// A few lines and a block, as a screen of text looks.
Picture drawing(uint32_t shift) {
    Picture p;
    for (uint32_t column = 0; column < lcdWidth; ++column)
        p.set(column, (shift * 7) % lcdHeight, true);
    for (uint32_t row = 0; row < lcdHeight; ++row) p.set((shift * 13 + 5) % lcdWidth, row, true);
    for (uint32_t row = 10; row < 20; ++row)
        for (uint32_t column = 30 + shift; column < 50 + shift && column < lcdWidth; ++column)
            p.set(column, row, true);
    p.set(lcdWidth - 1, lcdHeight - 1, true);
    p.set(0, 0, shift % 2 == 1);
    return p;
}

class CaptureFiles : public FolderTest<> {
protected:
    void SetUp() override {
        installFileHost(posixFileHost());
        FolderTest::SetUp();
    }
    void TearDown() override { discardGifRecording(); }

    // A command of ImageMagick's, at most a minute; its standard output.
    std::string run(const std::string& command) {
        const fs::path output = folder / "command-output.txt";
        const std::string line = "timeout 60 " + command + " >" + output.string() + " 2>&1";
        const int status = std::system(line.c_str());
        std::ifstream in(output);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(status, 0) << line << "\n" << text;
        return text;
    }

    // Each frame of an image file, coalesced (a GIF frame over the ones before it), as 8-bit
    // RGB pixels: 0xRRGGBB.
    std::vector<std::vector<uint32_t>> decodedFrames(const fs::path& file, uint32_t width,
                                                     uint32_t height) {
        const fs::path frames = folder / "decoded";
        fs::remove_all(frames);
        fs::create_directory(frames);
        run("convert " + file.string() +
            " -coalesce -depth 8 rgb:" + (frames / "frame-%d.rgb").string());
        std::vector<std::vector<uint32_t>> result;
        for (int i = 0; fs::exists(frames / ("frame-" + std::to_string(i) + ".rgb")); ++i) {
            const Bytes rgb = readBytes(frames / ("frame-" + std::to_string(i) + ".rgb"));
            EXPECT_EQ(rgb.size(), size_t{width} * height * 3) << "frame " << i;
            std::vector<uint32_t> pixels(rgb.size() / 3);
            for (size_t p = 0; p < pixels.size(); ++p)
                pixels[p] =
                    uint32_t{rgb[3 * p]} << 16 | uint32_t{rgb[3 * p + 1]} << 8 | rgb[3 * p + 2];
            result.push_back(pixels);
        }
        return result;
    }

    // The delays identify reads, one for each frame, in hundredths of a second.
    std::vector<int> delays(const fs::path& file) {
        std::istringstream in(run("identify -format '%T ' " + file.string()));
        std::vector<int> result;
        for (int delay; in >> delay;) result.push_back(delay);
        return result;
    }

    // "" when every pixel shows its LCD pixel at the scale in the colours, else the first wrong.
    static std::string mismatch(const std::vector<uint32_t>& pixels, const Picture& picture,
                                unsigned scale, LcdColours colours) {
        const uint32_t width = lcdWidth * scale, height = lcdHeight * scale;
        if (pixels.size() != size_t{width} * height) return "size " + std::to_string(pixels.size());
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t expected =
                    picture.lit(x / scale, y / scale) ? colours.lit : colours.dark;
                if (pixels[y * width + x] != expected)
                    return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        return "";
    }
};

const LcdColours greyGreen{0x1C2A1C, 0x9EAD86};  // dark digits on a light LCD
const LcdColours schemes[] = {whiteOnBlack, greyGreen, {0x123456, 0x123457}};

// ---- PNG ----------------------------------------------------------------------------------

TEST_F(CaptureFiles, PngShowsEveryPixelAtEveryScaleInTheColours) {
    const Picture pictures[] = {noise(1), drawing(3), Picture{}};
    for (unsigned scale = minPictureScale; scale <= maxPictureScale; ++scale) {
        for (size_t p = 0; p < std::size(pictures); ++p) {
            const LcdColours colours = schemes[(scale + p) % std::size(schemes)];
            SCOPED_TRACE("scale " + std::to_string(scale) + ", picture " + std::to_string(p));
            const fs::path file = folder / "shot.png";
            writeBytes(file, encodeLcdPng(pictures[p].bytes, scale, colours));
            EXPECT_EQ(run("identify -format '%w %h %m' " + file.string()),
                      std::to_string(128 * scale) + " " + std::to_string(64 * scale) + " PNG");
            const auto frames = decodedFrames(file, 128 * scale, 64 * scale);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(mismatch(frames[0], pictures[p], scale, colours), "");
        }
    }
}

// Stored blocks would take a byte for every 8 pixels: a blank screen at 3x is 9 KB of them.
TEST_F(CaptureFiles, PngIsCompressed) {
    EXPECT_LT(encodeLcdPng(Picture{}.bytes, 3, whiteOnBlack).size(), 200u);
    EXPECT_LT(encodeLcdPng(drawing(2).bytes, 8, whiteOnBlack).size(), 2000u);
}

TEST_F(CaptureFiles, PngRefusesAScaleOutsideOneToEight) {
    EXPECT_TRUE(encodeLcdPng(Picture{}.bytes, 0, whiteOnBlack).empty());
    EXPECT_TRUE(encodeLcdPng(Picture{}.bytes, 9, whiteOnBlack).empty());
}

TEST_F(CaptureFiles, ScreenshotReplacesAFileWholeAndExplainsAFailure) {
    const fs::path file = folder / "shot.png";
    writeBytes(file, Bytes(5000, 0xAB));
    const Picture picture = drawing(4);
    ASSERT_TRUE(saveLcdScreenshot(file.c_str(), picture.bytes, 2, greyGreen))
        << captureFailureMessage();
    EXPECT_STREQ(captureFailureMessage(), "");
    EXPECT_EQ(mismatch(decodedFrames(file, 256, 128).at(0), picture, 2, greyGreen), "");
    EXPECT_EQ(listing(folder),
              (std::vector<std::string>{"command-output.txt", "decoded", "shot.png"}));

    const fs::path missing = folder / "no-such-folder" / "shot.png";
    EXPECT_FALSE(saveLcdScreenshot(missing.c_str(), picture.bytes, 3, whiteOnBlack));
    EXPECT_EQ(std::string(captureFailureMessage()), "The screenshot could not be saved to " +
                                                        missing.string() +
                                                        ": its folder does not exist.");
    EXPECT_FALSE(saveLcdScreenshot(folder.c_str(), picture.bytes, 3, whiteOnBlack));
    EXPECT_EQ(std::string(captureFailureMessage()), "The screenshot could not be saved to " +
                                                        folder.string() + ": " + folder.string() +
                                                        " is a folder; it was left as it is.");
    const std::string tooLong = (folder / std::string(300, 'n')).string() + ".png";
    EXPECT_FALSE(saveLcdScreenshot(tooLong.c_str(), picture.bytes, 3, whiteOnBlack));
    EXPECT_NE(
        std::string(captureFailureMessage()).find(": the name is too long for the file system."),
        std::string::npos)
        << captureFailureMessage();
}

// Grey pictures: every shade of a pixel in its palette colour, as ImageMagick decodes them,
// in the PNG and in every frame of a GIF, whose table has the shades' seven colours.
struct Shades {
    uint8_t pixels[lcdPixels] = {};
};

Shades shadeNoise(uint32_t seed) {
    Shades s;
    uint32_t state = seed * 2654435761u + 7;
    for (uint8_t& shade : s.pixels) {
        state = state * 1103515245u + 12345u;
        shade = static_cast<uint8_t>((state >> 16) % shadeCount);
    }
    return s;
}

std::string shadeMismatch(const std::vector<uint32_t>& pixels, const Shades& shades, unsigned scale,
                          const ShadePalette& palette) {
    for (uint32_t y = 0; y < lcdHeight * scale; ++y)
        for (uint32_t x = 0; x < lcdWidth * scale; ++x) {
            const uint32_t expected = palette[shades.pixels[y / scale * lcdWidth + x / scale]];
            const uint32_t got = pixels[y * lcdWidth * scale + x];
            if (got != expected) {
                char text[96];
                std::snprintf(text, sizeof text, "(%u, %u): 0x%06X, not 0x%06X", x, y, got,
                              expected);
                return text;
            }
        }
    return "";
}

TEST_F(CaptureFiles, ShadesShowInTheirPaletteColoursInPngAndGif) {
    ShadePalette palette;
    lcdShadePalette(LcdColours{0x202818, 0x9CAA8C}, 24, palette);
    const Shades first = shadeNoise(1), second = shadeNoise(2);
    for (unsigned scale : {1u, 3u}) {
        const fs::path png = folder / ("shades" + std::to_string(scale) + ".png");
        ASSERT_TRUE(saveShadeScreenshot(png.c_str(), first.pixels, scale, palette, shadeCount));
        auto frames = decodedFrames(png, lcdWidth * scale, lcdHeight * scale);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(shadeMismatch(frames[0], first, scale, palette), "") << "scale " << scale;
    }
    const fs::path gif = folder / "shades.gif";
    ASSERT_TRUE(startGifShadeRecording(gif.c_str(), first.pixels, 2, palette, shadeCount));
    EXPECT_TRUE(recordGifShadeTick(first.pixels));
    EXPECT_TRUE(recordGifShadeTick(second.pixels));
    EXPECT_TRUE(recordGifShadeTick(second.pixels));
    ASSERT_TRUE(stopGifRecording());
    auto frames = decodedFrames(gif, lcdWidth * 2, lcdHeight * 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(shadeMismatch(frames[0], first, 2, palette), "");
    EXPECT_EQ(shadeMismatch(frames[1], second, 2, palette), "");
    EXPECT_EQ(delays(gif), (std::vector<int>{10, 5}));
}

TEST_F(CaptureFiles, APlainPictureInAGreyRecordingIsItsDarkAndLitShades) {
    ShadePalette palette;
    lcdShadePalette(whiteOnBlack, neutralContrast, palette);
    const Picture plain = drawing(3);
    Shades expected;
    shadesOfPicture(plain.bytes, expected.pixels);
    const fs::path gif = folder / "mixed.gif";
    ASSERT_TRUE(startGifShadeRecording(gif.c_str(), shadeNoise(5).pixels, 1, palette, shadeCount));
    EXPECT_TRUE(recordGifTick(plain.bytes));
    ASSERT_TRUE(stopGifRecording());
    auto frames = decodedFrames(gif, lcdWidth, lcdHeight);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(shadeMismatch(frames[1], expected, 1, palette), "");
}

TEST(CaptureNames, FollowTheGivenClock) {
    EXPECT_EQ(captureFileName(CaptureTime{2024, 1, 31, 23, 59, 58}, ".png"),
              "abacore-20240131-235958.png");
    EXPECT_EQ(captureFileName(CaptureTime{987, 12, 1, 0, 0, 0}, ".gif"),
              "abacore-09871201-000000.gif");
    const CaptureTime now = localCaptureTime();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
}

// ---- GIF ----------------------------------------------------------------------------------

struct GifCase {
    const char* name;
    unsigned scale;
    LcdColours colours;
    std::vector<Picture> pictures;
    std::vector<uint16_t> delays;
};

void PrintTo(const GifCase& c, std::ostream* out) { *out << c.name; }

class GifEncoding : public CaptureFiles, public ::testing::WithParamInterface<GifCase> {};

// Frame by frame, the coalesced picture is the picture given, and its delay the one given.
TEST_P(GifEncoding, FramesDecodeToThePicturesWithTheirDelays) {
    const GifCase& c = GetParam();
    Bytes gif;
    appendGifStart(gif, c.scale, c.colours);
    for (size_t i = 0; i < c.pictures.size(); ++i)
        appendGifFrame(gif, c.pictures[i].bytes, i ? c.pictures[i - 1].bytes : nullptr, c.scale,
                       c.delays[i]);
    appendGifEnd(gif);
    const fs::path file = folder / "animation.gif";
    writeBytes(file, gif);

    EXPECT_NE(run("identify -verbose " + file.string()).find("Iterations: 0"), std::string::npos)
        << "not looping for ever";
    EXPECT_EQ(delays(file), std::vector<int>(c.delays.begin(), c.delays.end()));
    const auto frames = decodedFrames(file, 128 * c.scale, 64 * c.scale);
    ASSERT_EQ(frames.size(), c.pictures.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(mismatch(frames[i], c.pictures[i], c.scale, c.colours), "") << "frame " << i;
}

// Noise at 8x fills the LZW table many times over; an unchanged picture is a frame of one
// pixel; a change in a corner a small rectangle.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GifEncoding,
    ::testing::Values(
        GifCase{"one_blank_frame", 1, whiteOnBlack, {Picture{}}, {5}},
        GifCase{"drawings",
                3,
                whiteOnBlack,
                {drawing(0), drawing(1), drawing(2), drawing(9)},
                {15, 5, 65535, 10}},
        GifCase{"noise_at_8x", 8, greyGreen, {noise(2), noise(3), drawing(5)}, {5, 10, 20}},
        GifCase{"unchanged_and_corners",
                2,
                greyGreen,
                {drawing(1), drawing(1), drawing(2), drawing(3)},
                {65535, 65535, 5, 5}}),
    [](const ::testing::TestParamInfo<GifCase>& param) { return std::string(param.param.name); });

// ---- the recorder -------------------------------------------------------------------------

// A recording of pictures fed tick by tick: one frame for each change, its delay the ticks it
// was shown; the last frame shown until the stop, at least one tick.
TEST_F(CaptureFiles, RecorderMakesAFrameForEachChangeWithTheTicksAsDelays) {
    const fs::path file = folder / "run.gif";
    writeBytes(file, Bytes(100, 1));  // an older file of that name stays until the end
    const Picture a = drawing(1), b = drawing(2), c = noise(7);
    ASSERT_TRUE(startGifRecording(file.c_str(), a.bytes, 3, greyGreen)) << captureFailureMessage();
    EXPECT_TRUE(gifRecordingActive());
    EXPECT_EQ(std::string(gifRecordingName()), file.string());
    // a for 3 ticks, b for 1, a for 4, c until the stop (on the tick it appeared: 1 tick).
    for (const Picture* p : {&a, &a, &b, &a, &a, &a, &a, &c}) ASSERT_TRUE(recordGifTick(p->bytes));
    EXPECT_EQ(readBytes(file), Bytes(100, 1));
    EXPECT_EQ(listing(folder).size(), 2u);  // the old file and the new one beside it
    EXPECT_EQ(gifRecordingFrames(), 4u);
    ASSERT_TRUE(stopGifRecording()) << captureFailureMessage();
    EXPECT_FALSE(gifRecordingActive());
    EXPECT_TRUE(recordGifTick(a.bytes));  // nothing runs: nothing to fail
    EXPECT_EQ(listing(folder), std::vector<std::string>{"run.gif"});

    EXPECT_EQ(delays(file), (std::vector<int>{15, 5, 20, 5}));
    const auto frames = decodedFrames(file, 384, 192);
    ASSERT_EQ(frames.size(), 4u);
    const Picture* expected[] = {&a, &b, &a, &c};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(mismatch(frames[i], *expected[i], 3, greyGreen), "") << i;
    EXPECT_FALSE(stopGifRecording());  // a second stop: nothing runs
}

// A still picture longer than one frame's delay can hold (655.35 s) goes on in further frames.
TEST_F(CaptureFiles, RecorderSplitsALongStill) {
    const fs::path file = folder / "still.gif";
    const Picture a = drawing(6), b = drawing(7);
    ASSERT_TRUE(startGifRecording(file.c_str(), a.bytes, 1, whiteOnBlack));
    for (int tick = 0; tick < 30000; ++tick) ASSERT_TRUE(recordGifTick(a.bytes));
    ASSERT_TRUE(recordGifTick(b.bytes));
    ASSERT_TRUE(stopGifRecording());
    // 30001 ticks of a: 13107 + 13107 + 3787.
    EXPECT_EQ(delays(file), (std::vector<int>{65535, 65535, 3787 * 5, 5}));
    const auto frames = decodedFrames(file, 128, 64);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(mismatch(frames[2], a, 1, whiteOnBlack), "");
    EXPECT_EQ(mismatch(frames[3], b, 1, whiteOnBlack), "");
}

TEST_F(CaptureFiles, DiscardedRecordingLeavesNothing) {
    const fs::path file = folder / "gone.gif";
    ASSERT_TRUE(startGifRecording(file.c_str(), noise(1).bytes, 2, whiteOnBlack));
    ASSERT_TRUE(recordGifTick(noise(2).bytes));
    discardGifRecording();
    EXPECT_FALSE(gifRecordingActive());
    EXPECT_TRUE(listing(folder).empty());
}

// Refused at the start: nothing is made, and the message names the file and the reason.
TEST_F(CaptureFiles, RecordingThatCannotStartSaysWhy) {
    const Picture a = drawing(1);
    struct StartCase {
        std::string name;
        std::string reason;
    };
    const std::string tooLong = (folder / std::string(300, 'g')).string() + ".gif";
    for (const StartCase& c :
         {StartCase{(folder / "missing" / "x.gif").string(), "its folder does not exist"},
          StartCase{folder.string(), folder.string() + " is a folder; it was left as it is"},
          StartCase{tooLong, "the name is too long for the file system"}}) {
        EXPECT_FALSE(startGifRecording(c.name.c_str(), a.bytes, 3, whiteOnBlack));
        EXPECT_FALSE(gifRecordingActive());
        EXPECT_EQ(std::string(captureFailureMessage()),
                  "The recording could not be started in " + c.name + ": " + c.reason + ".");
    }
    EXPECT_FALSE(startGifRecording((folder / "x.gif").c_str(), a.bytes, 9, whiteOnBlack));
    EXPECT_TRUE(listing(folder).empty());
}

// The folder removed while the recording runs: the stop cannot put the file in place.
TEST_F(CaptureFiles, FolderGoneAtTheStop) {
    fs::create_directory(folder / "sub");
    const fs::path file = folder / "sub" / "x.gif";
    ASSERT_TRUE(startGifRecording(file.c_str(), noise(4).bytes, 1, whiteOnBlack));
    fs::remove_all(folder / "sub");
    EXPECT_TRUE(recordGifTick(noise(5).bytes));  // the new file is open still
    EXPECT_FALSE(stopGifRecording());
    EXPECT_FALSE(gifRecordingActive());
    EXPECT_EQ(std::string(captureFailureMessage()),
              "The recording could not be saved to " + file.string() +
                  ": it or its folder went away during the save.");
    EXPECT_TRUE(listing(folder).empty());
}

// The POSIX calls, but a disk with room for `writeBudget` more bytes only.
size_t writeBudget = 0;
FileError writeWithinBudget(HostFile file, const void* buffer, size_t n, size_t& put) {
    if (writeBudget == 0) {
        put = 0;
        return FileError::DiskFull;
    }
    const size_t allowed = n < writeBudget ? n : writeBudget;
    const FileError error = posixFileHost().write(file, buffer, allowed, put);
    writeBudget -= put;
    return error;
}

// Wherever the disk fills up (in the start's header, in a frame, in the last frame at the
// stop), the recording ends there, its new file goes and the old file stays.
TEST_F(CaptureFiles, DiskFullAtAnyPointLeavesTheOldFile) {
    const fs::path file = folder / "x.gif";
    const Bytes old(321, 9);
    for (size_t budget : {size_t(0), size_t(10), size_t(900), size_t(5000), size_t(40000)}) {
        SCOPED_TRACE(budget);
        writeBytes(file, old);
        FileHost host = posixFileHost();
        host.write = writeWithinBudget;
        installFileHost(host);
        writeBudget = budget;
        bool worked = startGifRecording(file.c_str(), noise(1).bytes, 4, whiteOnBlack);
        for (uint32_t tick = 0; tick < 20 && worked; ++tick)
            worked = recordGifTick(noise(tick).bytes);
        if (worked) worked = stopGifRecording();
        installFileHost(posixFileHost());
        EXPECT_FALSE(worked);
        EXPECT_FALSE(gifRecordingActive());
        EXPECT_NE(std::string(captureFailureMessage()).find(file.string() + ": the disk is full."),
                  std::string::npos)
            << captureFailureMessage();
        EXPECT_EQ(readBytes(file), old);
        EXPECT_EQ(listing(folder), std::vector<std::string>{"x.gif"});
    }
}

// ---- a disk that fills up or is read-only (a tmpfs of the test's own, mounted as root) ----

class CaptureDisk : public CaptureFiles {
protected:
    fs::path mountPoint;
    bool mounted = false;

    void TearDown() override {
        discardGifRecording();
        if (mounted) std::system(("umount " + mountPoint.string()).c_str());
        CaptureFiles::TearDown();
    }
    bool mountTmpfs(const char* size) {
        mountPoint = folder / "disk";
        fs::create_directory(mountPoint);
        mounted = std::system(("mount -t tmpfs -o size=" + std::string(size) + " abacore-test " +
                               mountPoint.string() + " 2>/dev/null")
                                  .c_str()) == 0;
        return mounted;
    }
};

// The disk fills up while the recording runs: the tick that cannot write ends it, removes its
// file and says why; the file that had the name before is untouched.
TEST_F(CaptureDisk, FullDiskStopsTheRecordingCleanly) {
    if (!mountTmpfs("256k")) GTEST_SKIP() << "cannot mount a tmpfs here";
    const fs::path file = mountPoint / "full.gif";
    writeBytes(file, Bytes(1000, 7));
    ASSERT_TRUE(startGifRecording(file.c_str(), noise(0).bytes, 8, whiteOnBlack));
    bool failed = false;
    for (uint32_t tick = 1; tick < 200 && !failed; ++tick)
        failed = !recordGifTick(noise(tick).bytes);
    ASSERT_TRUE(failed) << "256 KB took 200 frames of noise at 8x";
    EXPECT_FALSE(gifRecordingActive());
    EXPECT_EQ(std::string(captureFailureMessage()),
              "The recording was stopped, and nothing was saved to " + file.string() +
                  ": the disk is full.");
    EXPECT_EQ(readBytes(file), Bytes(1000, 7));
    EXPECT_EQ(listing(mountPoint), std::vector<std::string>{"full.gif"});
    EXPECT_TRUE(recordGifTick(noise(1).bytes));  // nothing runs any more
    EXPECT_FALSE(stopGifRecording());
}

TEST_F(CaptureDisk, ReadOnlyDiskRefusesTheStart) {
    if (!mountTmpfs("64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_EQ(std::system(("mount -o remount,ro " + mountPoint.string()).c_str()), 0);
    const fs::path file = mountPoint / "x.gif";
    EXPECT_FALSE(startGifRecording(file.c_str(), noise(0).bytes, 1, whiteOnBlack));
    EXPECT_EQ(std::string(captureFailureMessage()), "The recording could not be started in " +
                                                        file.string() + ": the disk is read-only.");
    EXPECT_FALSE(
        saveLcdScreenshot((mountPoint / "x.png").c_str(), noise(0).bytes, 1, whiteOnBlack));
    EXPECT_EQ(std::string(captureFailureMessage()), "The screenshot could not be saved to " +
                                                        (mountPoint / "x.png").string() +
                                                        ": the disk is read-only.");
    EXPECT_TRUE(listing(mountPoint).empty());
}

}  // namespace
