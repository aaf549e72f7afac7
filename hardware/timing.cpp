#include "hardware/timing.h"

#include <atomic>

#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "hardware/ports.h"

void (*onTimerPeriod)() = nullptr;

namespace {

std::atomic<TimingMode> mode{TimingMode::KeyEvents};

// Port 0's last value (0x3C until written: 0xFC00); not part of the state file.
constexpr uint8_t defaultLcdPage = 0x3C;
std::atomic<uint8_t> lcdPage{defaultLcdPage};

// Bit k - 1 for key code k; the ON key apart. Written by the window thread.
std::atomic<uint64_t> heldKeys{0};
std::atomic<bool> onHeld{false};
// A press of ON not yet seen by the timer, which turns it into an interrupt when bit 0 allows.
std::atomic<bool> onPressed{false};

// Emulation thread.
bool timerPending = false;
bool onPending = false;

void updateInterruptLine() { interruptLine = timerPending || onPending; }

uint8_t port3Latch() {
    return std::atomic_ref<uint8_t>(portLatches().port3Latch).load(std::memory_order_relaxed);
}

// A timer period has passed: the tick is let through by bit 2, a press of ON by bit 0.
void timerReached() {
    timedEvent.at += timerPeriodTStates;
    uint8_t latch = port3Latch();
    if (latch & 0x04) timerPending = true;
    if (onPressed.exchange(false, std::memory_order_relaxed) && (latch & 0x01)) onPending = true;
    updateInterruptLine();
    if (onTimerPeriod) onTimerPeriod();
}

}  // namespace

void restartTiming() {
    timerPending = false;
    onPending = false;
    updateInterruptLine();
    onPressed.store(false);
    clearTimedCpuState();
    timedEvent = {tStates + timerPeriodTStates, timerReached};
}

void resetTiming() {
    mode.store(TimingMode::KeyEvents);
    lcdPage.store(defaultLcdPage);
    releaseAllKeys();
    restartTiming();
}

void setTimingMode(TimingMode newMode) {
    mode.store(newMode);
    restartTiming();
}

TimingMode timingMode() { return mode.load(std::memory_order_relaxed); }

int32_t runMachineFor(uint64_t budget) {
    // A reset of the core (tStates back to 0) leaves the timer's next tick far ahead.
    if (timedEvent.reached != timerReached || timedEvent.at > tStates + timerPeriodTStates)
        timedEvent = {tStates + timerPeriodTStates, timerReached};
    return runTimedCpuFor(budget);
}

uint16_t lcdBaseAddress() {
    if (timingMode() != TimingMode::Hardware) return 0xFC00;
    return uint16_t(0xC000 + ((lcdPage.load(std::memory_order_relaxed) & 0x3F) << 8));
}

uint8_t lcdContrast() {
    return std::atomic_ref<uint8_t>(portLatches().port2Latch).load(std::memory_order_relaxed) &
           0x1F;
}

void setKeyHeld(int32_t keyCode, bool held) {
    if (keyCode == onKeyCode) return setOnKeyHeld(held);
    if (keyCode < 1 || keyCode > 56) return;
    uint64_t bit = uint64_t(1) << (keyCode - 1);
    if (held) heldKeys.fetch_or(bit);
    else heldKeys.fetch_and(~bit);
}

void setOnKeyHeld(bool held) {
    if (held && !onHeld.exchange(true)) onPressed.store(true);
    if (!held) onHeld.store(false);
}

void releaseAllKeys() {
    heldKeys.store(0);
    onHeld.store(false);
}

bool timerInterruptPending() { return timerPending; }
bool onInterruptPending() { return onPending; }

// A key pulls its column's bit low while its row is selected (its keyRowMask bit clear).
uint8_t heldKeypadValue(uint8_t keyRowMask) {
    uint64_t held = heldKeys.load(std::memory_order_relaxed);
    uint8_t value = 0xFF;
    for (unsigned row = 0; row < keyRowRanges.size(); ++row)
        if (!(keyRowMask >> row & 1)) value &= uint8_t(~(held >> (8 * row)));
    return value;
}

// The cold start's ON hold shows in bit 3 as the key-events mode counts it, without an
// interrupt.
uint8_t timedPort3Value() {
    bool onDown = onHeld.load(std::memory_order_relaxed);
    if (coldStart && onPressCount < coldStartOnReads) {
        ++onPressCount;
        onDown = true;
    }
    return uint8_t((onDown ? 0 : 0x08) | (timerPending ? 0x04 : 0) |
                   (port3Latch() & 0x08 ? 0x02 : 0) | (onPending ? 0x01 : 0));
}

void timedPort3Written(uint8_t value) {
    if (!(value & 0x04)) timerPending = false;
    if (!(value & 0x01)) onPending = false;
    updateInterruptLine();
}

void lcdPageWritten(uint8_t value) { lcdPage.store(value, std::memory_order_relaxed); }
