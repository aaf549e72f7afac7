#pragma once
// The calculator's own timing, a mode beside the key-event model. In the key-events mode (the
// default) interrupts come from key events and the LCD always shows 0xFC00. In the hardware
// mode the machine runs by the clock: a timer ticks every timerPeriodTStates whatever port 3
// holds; a tick becomes a pending interrupt only while port 3's last written bit 2 is set (a
// tick while it is clear is lost); a press of the ON key becomes one while bit 0 is set; a
// pending interrupt stays pending until a write of port 3 with that source's bit clear, and the
// processor accepts it under the Z80 manual's rules (core/timed_run_loop.h). Port 3 reads
// bit 3 = ON not held, bit 2 = timer pending, bit 1 = LCD on (the last written bit 3), bit 0 =
// ON pending; port 0 selects the memory the LCD shows; port 1 reads every key held.

#include <cstdint>

enum class TimingMode : uint8_t { KeyEvents, Hardware };

// The calculator's clock, a convention (its RC oscillator drifts), and its timer's period:
// 200 Hz. A tick of the front ends is 50 ms of calculator time.
inline constexpr uint64_t cpuClockHz = 6'000'000;
inline constexpr uint64_t timerPeriodTStates = 30'000;
inline constexpr uint64_t tickTStates = 300'000;

// The key-events mode, no key held, port 0 unwritten, nothing pending (resetHardware).
void resetTiming();

// While no emulation thread runs. Entering either mode clears the pending interrupts and a
// halt, and starts the timer's period afresh.
void setTimingMode(TimingMode mode);
TimingMode timingMode();  // any thread

// The processor in the hardware mode for budget T-states: runTimedCpuFor's results (0 budget
// spent, 2 stopped, 5 illegal opcode, haltedForGood: halted with interrupts disabled, when the
// caller sleeps until it is stopped or woken).
int32_t runMachineFor(uint64_t budget);

// Called on the emulation thread after every timer period of the hardware mode (whether the
// tick was let through or not), for sampling the LCD. Null: nothing is called. Set it while no
// emulation thread runs.
extern void (*onTimerPeriod)();

// The Z80 address of the 1 KB the LCD shows: 0xC000 + 0x100 * (port 0 & 0x3F) in the hardware
// mode (0xFC00 until port 0 is written), 0xFC00 in the key-events mode. Any thread.
uint16_t lcdBaseAddress();
// Port 2's contrast, 0 (lightest) to 31 (darkest), as last written. Any thread.
uint8_t lcdContrast();

// The keys held in the hardware mode, by key code (8 x row + bit + 1 of the keypad matrix, as
// the key table gives them; 41 is the ON key, which the matrix does not hold and port 3 reads).
// Any thread; codes outside 1-56 are ignored. Port 1 reads every held key of a selected row.
void setKeyHeld(int32_t keyCode, bool held);
void setOnKeyHeld(bool held);
void releaseAllKeys();

// Pending interrupts of the hardware mode (for tests and a debugger's view).
bool timerInterruptPending();
bool onInterruptPending();

// What the state file cannot hold, started afresh: no interrupt pending, no halt, the timer's
// period beginning now. Called when a state is loaded or reset, and by setTimingMode.
void restartTiming();

// The ports' side of the hardware mode (hardware/ports.cpp): the keypad with every held key,
// port 3 as read, the effect of a port-3 write on the pending interrupts, and port 0.
uint8_t heldKeypadValue(uint8_t keyRowMask);
uint8_t timedPort3Value();
void timedPort3Written(uint8_t value);
void lcdPageWritten(uint8_t value);
