#include "hardware/machine_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/memory.h"
#include "hardware/ports.h"

static char romName[fileNameCapacity] = "Ti85rom.bin";
static char stateName[fileNameCapacity] = "Ti85stat.bin";

char* romFileName() { return romName; }
char* stateFileName() { return stateName; }

// One read of n bytes. A directory opens on some systems but fails on the first read, which
// the single fgetc catches when n is 0.
int readWholeFile(const char* name, void* buffer, size_t n) {
    if (!name || !buffer) return 0;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return 0;
    bool whole = n ? std::fread(buffer, 1, n, file) == n : (std::fgetc(file), !std::ferror(file));
    std::fclose(file);
    return whole ? 1 : 0;
}

// The file is written whole under the pending name beside it (the same name with this suffix,
// so always in the same directory) and then renamed over the old one. A failure at any step
// removes the pending file and leaves the old file as it was. std::filesystem::rename replaces
// an existing file on Windows as well as on POSIX systems (std::rename does not on Windows).
static constexpr char pendingSuffix[] = ".saving";

int writeWholeFile(const char* name, const void* buffer, size_t n) {
    if (!name || !buffer || !*name) return 0;
    std::filesystem::path finalPath, pendingPath;
    std::string pendingName;
    try {  // a name the path type cannot convert, or no memory for it, fails before any file
        pendingName = std::string(name) + pendingSuffix;
        finalPath = name;
        pendingPath = pendingName;
    } catch (...) {
        return 0;
    }
    std::remove(pendingName.c_str());  // a stale one, or a link that would lead elsewhere
    std::FILE* file = std::fopen(pendingName.c_str(), "wb");
    if (!file) return 0;
    bool written = std::fwrite(buffer, 1, n, file) == n;
    written = std::fflush(file) == 0 && written;  // a full disk shows at the latest here
    written = std::fclose(file) == 0 && written;
    if (written) {
        std::error_code error;
        std::filesystem::rename(pendingPath, finalPath, error);
        if (!error) return 1;
    }
    std::remove(pendingName.c_str());
    return 0;
}

// The patches and the version test of an image in romImage.
static int acceptRomImage() {
    for (const RomPatch& patch : romPatches) romImage[patch.offset] = patch.value;
    return std::memcmp(romImage + versionMarkOffset, versionMark, sizeof versionMark) == 0 ? 1 : -2;
}

int loadRom() {
    if (!readWholeFile(romFileName(), romImage, romSize)) return -1;
    return acceptRomImage();
}

int loadRomImage(const uint8_t* image, size_t size) {
    if (!image || size < romSize) return -1;
    std::memcpy(romImage, image, romSize);
    return acceptRomImage();
}

// The file goes into a buffer of its own first, so that a file that cannot be read whole
// leaves RAM and the latches as they were.
static StateFile incomingState;

int loadState() {
    if (readWholeFile(stateFileName(), &incomingState, sizeof incomingState)) {
        stateImage = incomingState;
        regs = stateImage.registerSlot;
        romPage &= 0x07;  // as OUT 5 would: always one of the eight pages
        return 1;
    }
    resetMachine();
    coldStart = true;
    return 1;
}

void resetMachine() {
    regs.pc = 0x0000;
    regs.sp = 0xF000;
    portLatches() = {0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B};
}

void coldResetMachine() {
    std::memset(&stateImage, 0, sizeof stateImage);
    regs = RegisterBlock{};
    resetMachine();
    coldStart = true;
    onPressCount = 0;
}

int saveState() {
    stateImage.registerSlot = regs;
    return writeWholeFile(stateFileName(), &stateImage, sizeof stateImage);
}
