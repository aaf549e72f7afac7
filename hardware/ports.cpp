// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hardware/ports.h"

#include <bit>

#include "hardware/timing_mode.h"

std::atomic<int32_t> pressedKey{0};
bool coldStart = false;
int32_t onPressCount = 0;

static std::atomic<const LinkCableEnd*> linkCable{nullptr};

// The hardware mode's keys: bit k - 1 for key code k; the ON key apart, with a press not yet
// taken by the timer. A press also goes to newPresses, which the next timer period turns into
// a tap held for its minimum (tappedKeys, with the periods left; the emulation thread's).
static std::atomic<uint64_t> heldKeys{0};
static std::atomic<uint64_t> newPresses{0};
static std::atomic<uint64_t> tappedKeys{0};
static uint8_t tapPeriodsLeft[64];
static std::atomic<bool> onHeld{false};
static std::atomic<bool> onPressed{false};

void setKeyHeld(int32_t keyCode, bool held) {
    if (keyCode == onKeyCode) return setOnKeyHeld(held);
    if (keyCode < 1 || keyCode > 56) return;
    uint64_t bit = uint64_t(1) << (keyCode - 1);
    if (held) {
        heldKeys.fetch_or(bit);
        newPresses.fetch_or(bit);
    } else {
        heldKeys.fetch_and(~bit);
    }
}

void holdTaps() {
    uint64_t tapped = tappedKeys.load(std::memory_order_relaxed);
    const uint64_t fresh = newPresses.load(std::memory_order_relaxed)
                               ? newPresses.exchange(0, std::memory_order_relaxed)
                               : 0;
    if ((tapped | fresh) == 0) return;
    for (uint64_t left = tapped & ~fresh; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        if (--tapPeriodsLeft[k] == 0) tapped &= ~(uint64_t(1) << k);
    }
    for (uint64_t f = fresh; f != 0; f &= f - 1)
        tapPeriodsLeft[std::countr_zero(f)] = minimumHoldPeriods;
    tappedKeys.store(tapped | fresh, std::memory_order_relaxed);
}

void forgetTaps() {
    newPresses.store(0);
    tappedKeys.store(0);
}

void setOnKeyHeld(bool held) {
    if (!held) onHeld.store(false);
    else if (!onHeld.exchange(true)) onPressed.store(true);
}

void releaseAllKeys() {
    heldKeys.store(0);
    onHeld.store(false);
}

bool takeOnKeyPress() { return onPressed.exchange(false, std::memory_order_relaxed); }

void attachLinkCable(const LinkCableEnd* end) { linkCable.store(end, std::memory_order_release); }
void detachLinkCable() { linkCable.store(nullptr, std::memory_order_release); }
bool linkCableAttached() { return linkCable.load(std::memory_order_acquire) != nullptr; }

void resetHardware() {
    portLatches() = {};
    pressedKey.store(0);
    coldStart = false;
    onPressCount = 0;
    detachLinkCable();
    releaseAllKeys();
    forgetTaps();
    takeOnKeyPress();
    resetTimingMode();
}

// Every row's codes lie inside the block of eight codes 8r+1 to 8r+8, so the row a key could
// belong to is (k - 1) >> 3 and one range test settles whether it does.
static constexpr bool rowsFitTheirBlocks() {
    for (size_t r = 0; r < keyRowRanges.size(); ++r)
        if (keyRowRanges[r].first < 8 * r + 1 || keyRowRanges[r].last > 8 * r + 8) return false;
    return true;
}
static_assert(rowsFitTheirBlocks());

// IN 1: a held key pulls its column bit low unless keyRowMask deselects its row. Codes that
// lie in no row (5-8, 16, 24, anything out of 1-56) are never masked out.
static uint8_t readKeypad() {
    int32_t k = pressedKey.load(std::memory_order_relaxed);
    if (k == 0) return 0xFF;
    int32_t row = (k - 1) >> 3;
    if (row >= 0 && row < int32_t(keyRowRanges.size())) {
        const KeyRowRange& range = keyRowRanges[size_t(row)];
        if ((portLatches().keyRowMask >> row & 1) && k >= range.first && k <= range.last)
            return 0xFF;
    }
    return keyColumnMasks[size_t(k & 7)];
}

uint8_t heldKeypadValue(uint8_t keyRowMask) {
    uint64_t held =
        heldKeys.load(std::memory_order_relaxed) | tappedKeys.load(std::memory_order_relaxed);
    uint8_t value = 0xFF;
    for (unsigned row = 0; row < keyRowRanges.size(); ++row)
        if (!(keyRowMask >> row & 1)) value &= uint8_t(~(held >> (8 * row)));
    return value;
}

// IN 3 in the hardware mode: ON not held, timer pending, LCD on, ON pending. The cold start's
// ON hold shows in bit 3 as the key-events mode counts it, without an interrupt.
static uint8_t readTimedPort3() {
    bool onDown = onHeld.load(std::memory_order_relaxed);
    if (coldStart && onPressCount < coldStartOnReads) {
        ++onPressCount;
        onDown = true;
    }
    return uint8_t((onDown ? 0 : 0x08) | (timerInterruptPending() ? 0x04 : 0) |
                   (portLatches().port3Latch & 0x08 ? 0x02 : 0) |
                   (onInterruptPending() ? 0x01 : 0));
}

// IN 3: after a cold start the ON key reads as held for the first coldStartOnReads reads, so
// the firmware switches itself on; after that (and on a warm start) it follows the mouse.
static uint8_t readOnKey() {
    if (coldStart && onPressCount < coldStartOnReads) {
        ++onPressCount;
        return 0x01;
    }
    return pressedKey.load(std::memory_order_relaxed) == onKeyCode ? 0x01 : 0x0A;
}

uint8_t portIn(uint8_t port) {
    PortLatches& latches = portLatches();
    switch (port) {
    case 1:
        if (timingMode() == TimingMode::Hardware) return heldKeypadValue(latches.keyRowMask);
        return readKeypad();
    case 2: return latches.port2Latch & 0x1F;
    case 3:
        if (timingMode() == TimingMode::Hardware) return readTimedPort3();
        return readOnKey();
    case 5: return latches.romPage;
    case 6: return latches.port6Latch;
    case 7: {
        const LinkCableEnd* end = linkCable.load(std::memory_order_acquire);
        if (!end) return latches.port7Latch;
        return linkPortValue(latches.port7Latch,
                             end->portRead(calculatorPulls(latches.port7Latch)));
    }
    default: return 0xFF;  // 0, 4 and 8-255: nothing answers
    }
}

// OUT 5 changes the page the memory map reads but leaves the fetch position where it is. OUT 7
// tells an attached cable's far end what the calculator now pulls.
// The port-2 and port-3 latches are read by the window thread (lcdContrast, lcdEnabled), hence
// the atomic stores. OUT 0 selects the LCD's memory, which only the hardware mode shows; a
// port-3 write there also acknowledges the pending interrupts whose bits it clears.
void portOut(uint8_t port, uint8_t value) {
    PortLatches& latches = portLatches();
    switch (port) {
    case 0: lcdPageWritten(value); break;
    case 1: latches.keyRowMask = value; break;
    case 2:
        std::atomic_ref<uint8_t>(latches.port2Latch).store(value, std::memory_order_relaxed);
        break;
    case 3:
        std::atomic_ref<uint8_t>(latches.port3Latch).store(value, std::memory_order_relaxed);
        if (timingMode() == TimingMode::Hardware) acknowledgeInterrupts(value);
        break;
    case 5: latches.romPage = value & 0x07; break;
    case 6: latches.port6Latch = value; break;
    case 7: {
        latches.port7Latch = uint8_t((latches.port7Latch & 0xF3) | (value & 0x0C));
        const LinkCableEnd* end = linkCable.load(std::memory_order_acquire);
        if (end) end->portWritten(calculatorPulls(latches.port7Latch));
        break;
    }
    default: break;  // 4 and 8-255 ignore writes
    }
}
