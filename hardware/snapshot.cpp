#include "hardware/snapshot.h"

#include <atomic>
#include <cstring>

#include "core/registers.h"
#include "hardware/ports.h"

namespace {

constexpr char sideMagic[8] = {'A', 'B', 'A', 'S', 'N', 'A', 'P', '\0'};
constexpr char machineTag[4] = {'M', 'A', 'C', 'H'};

void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}
uint32_t get16(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8); }
uint32_t get32(const uint8_t* at) { return get16(at) | get16(at + 2) << 16; }

bool isUpperCase(uint8_t c) { return c >= 'A' && c <= 'Z'; }

constexpr char notStateFile[] = "is not a calculator state file (one is exactly 32800 bytes long)";
constexpr char notSideFile[] = "has a side file that is not an Abacore snapshot";
constexpr char truncatedSide[] = "has a side file that is truncated";
constexpr char damagedSide[] = "has a side file that is damaged";
constexpr char newerSide[] = "was saved by a newer version of Abacore";

// The "MACH" part's values into `snapshot`; false for a value out of its range.
bool readMachinePart(const uint8_t* part, MachineSnapshot& snapshot) {
    if (part[0] > 1 || part[1] > 1 || part[2] > 7 || part[3] != 0) return false;
    uint32_t reads = get32(part + 4), key = get32(part + 8);
    if (reads > uint32_t(coldStartOnReads) || key > 56) return false;
    snapshot.halted = part[0] == 1;
    snapshot.coldStart = part[1] == 1;
    snapshot.onPressCount = int32_t(reads);
    snapshot.pressedKey = int32_t(key);
    return part[2] == snapshot.state.latches.romPage;
}

}  // namespace

uint32_t stateHash(const StateFile& state) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < sizeof state; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

void takeSnapshot(MachineSnapshot& snapshot, bool halted) {
    std::memcpy(&snapshot.state, &stateImage, sizeof stateImage);
    snapshot.state.registerSlot = regs;
    snapshot.halted = halted;
    snapshot.coldStart = coldStart;
    snapshot.onPressCount = onPressCount;
    snapshot.pressedKey = pressedKey.load();
}

bool restoreSnapshot(const MachineSnapshot& snapshot) {
    // RAM bytes are atomic for the window thread's readers: copied byte by byte as writeByte
    // stores them.
    for (uint32_t i = 0; i < ramSize; ++i)
        std::atomic_ref<uint8_t>(stateImage.ram[i])
            .store(snapshot.state.ram[i], std::memory_order_relaxed);
    stateImage.registerSlot = snapshot.state.registerSlot;
    stateImage.latches = snapshot.state.latches;
    romPage &= 0x07;
    regs = snapshot.state.registerSlot;
    coldStart = snapshot.coldStart;
    onPressCount = snapshot.onPressCount;
    pressedKey.store(snapshot.pressedKey);
    return snapshot.halted;
}

void coldSnapshot(MachineSnapshot& snapshot, const uint8_t* kept) {
    if (kept) std::memmove(snapshot.state.ram, kept, ramSize);
    else std::memset(snapshot.state.ram, 0, ramSize);
    snapshot.state.registerSlot = RegisterBlock{};
    snapshot.state.registerSlot.pc = 0x0000;
    snapshot.state.registerSlot.sp = 0xF000;
    snapshot.state.latches = {0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B};
    snapshot.halted = false;
    snapshot.coldStart = true;
    snapshot.onPressCount = 0;
    snapshot.pressedKey = 0;
}

void encodeSnapshotSide(const MachineSnapshot& snapshot, uint8_t (&side)[snapshotSideSize]) {
    std::memset(side, 0, sizeof side);
    std::memcpy(side, sideMagic, sizeof sideMagic);
    put16(side + 8, snapshotVersion);
    put32(side + 12, stateHash(snapshot.state));
    uint8_t* part = side + snapshotSideHeaderSize;
    std::memcpy(part, machineTag, sizeof machineTag);
    put32(part + 4, snapshotMachinePartSize);
    part += 8;
    part[0] = snapshot.halted ? 1 : 0;
    part[1] = snapshot.coldStart ? 1 : 0;
    part[2] = snapshot.state.latches.romPage;
    put32(part + 4, uint32_t(snapshot.onPressCount));
    put32(part + 8, uint32_t(snapshot.pressedKey));
}

bool decodeSnapshot(const uint8_t* state, size_t stateSize, const uint8_t* side, size_t sideSize,
                    MachineSnapshot& snapshot, const char*& reason) {
    if (!state || stateSize != sizeof(StateFile)) {
        reason = notStateFile;
        return false;
    }
    std::memcpy(&snapshot.state, state, sizeof(StateFile));
    snapshot.state.latches.romPage &= 0x07;  // as OUT 5 would, and as the state file loads
    snapshot.halted = false;
    snapshot.coldStart = false;
    snapshot.onPressCount = 0;
    snapshot.pressedKey = 0;
    if (!side) return true;

    size_t magicBytes = sideSize < sizeof sideMagic ? sideSize : sizeof sideMagic;
    if (std::memcmp(side, sideMagic, magicBytes) != 0) {
        reason = notSideFile;
        return false;
    }
    if (sideSize < snapshotSideHeaderSize) {
        reason = truncatedSide;
        return false;
    }
    if (get16(side + 8) > snapshotVersion) {
        reason = newerSide;
        return false;
    }
    if (get16(side + 8) == 0 || get16(side + 10) != 0) {
        reason = damagedSide;
        return false;
    }
    // The state file replaced since: the side file no longer tells anything about it.
    StateFile asRead;
    std::memcpy(&asRead, state, sizeof asRead);
    if (get32(side + 12) != stateHash(asRead)) return true;

    bool machineSeen = false;
    size_t at = snapshotSideHeaderSize;
    while (at < sideSize) {
        if (sideSize - at < 8) {
            reason = truncatedSide;
            return false;
        }
        const uint8_t* tag = side + at;
        uint32_t length = get32(side + at + 4);
        at += 8;
        if (length > sideSize - at) {
            reason = truncatedSide;
            return false;
        }
        if (std::memcmp(tag, machineTag, sizeof machineTag) == 0) {
            if (machineSeen || length != snapshotMachinePartSize ||
                !readMachinePart(side + at, snapshot)) {
                reason = damagedSide;
                return false;
            }
            machineSeen = true;
        } else if (isUpperCase(tag[0])) {
            reason = newerSide;
            return false;
        }
        at += length;
    }
    if (!machineSeen) {
        reason = damagedSide;
        return false;
    }
    return true;
}
