// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// abacore-headless: the emulated calculator without a window. It drives the same portable front
// end as the window program (machine start, timer ticks, key tracker, stop, files) over the
// std::thread host, plays a key script against the timer ticks and writes LCD pictures and the
// state file.
//
// Deterministic mode (the default) lets the ticks follow the processor instead of the clock: a
// tick fires only once the emulation thread sleeps on a halt (or has ended), and the ON key's
// 15 ms waits likewise wait for that sleep. The same inputs then give the same pictures and
// state files on every run. A processor that does not halt within the busy limit gets its ticks
// on the clock from then on (50 ms each), with a note on stderr, so that every run ends.
//
// --timing hardware runs the calculator by its own clock (frontend/session/timing_session.h). In
// the deterministic mode each tick grants the processor tickTStates and waits until it has run
// them: the timer and the ticks follow the T-states, so runs are byte-identical. --realtime
// paces it against the clock at --speed. Pictures and the recording show the LCD's shades in
// the contrast port 2 sets (a PBM its lit pixels).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "core/registers.h"
#include "core/run_loop.h"
#include "frontend/capture/capture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/headless/debug_script.h"
#include "frontend/headless/key_script.h"
#include "frontend/headless/link_script.h"
#include "frontend/headless/picture_files.h"
#include "frontend/headless/runner_options.h"
#include "frontend/input/key_table.h"
#include "frontend/input/key_tracker.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/close_decision.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/illegal_opcode_report.h"
#include "frontend/session/lcd_shades.h"
#include "frontend/session/machine_service.h"
#include "frontend/session/rewind_history.h"
#include "frontend/session/thread_host.h"
#include "frontend/session/timing_session.h"
#include "frontend/startup/program_version.h"
#include "frontend/startup/rom_check.h"
#include "hardware/file_host.h"
#include "hardware/lcd.h"
#include "hardware/machine_files.h"
#include "hardware/snapshot_files.h"

#ifdef ABACORE_DEMO_FIRMWARE
#include "test_firmware.h"
#endif

namespace {

enum ExitCode {
    ExitRan = 0,
    ExitIllegalOpcode = 1,
    ExitRomUnusable = 2,
    ExitNotSaved = 3,
    ExitPictureNotWritten = 4,
    ExitNoThread = 5,
    ExitLinkFailed = 6,
    ExitBreakpoint = 7,
    ExitStateFailed = 8,
    ExitUsage = 64,
};

RunnerOptions options;
bool ticksFollowClock = false;  // deterministic mode gave up waiting for halts
bool stopped = false;           // a stop event ended the emulation
bool stopFailed = false;        // ... but the thread did not end by itself
bool pictureFailed = false;
bool stateFailed = false;     // a save-state, load-state or rewind could not be done
uint32_t newestStepTick = 0;  // the tick before which the rewind history's newest step was taken

// Deterministic mode: until the processor sleeps on a halt or has ended.
void settle(uint32_t tick) {
    if (ticksFollowClock) {
        waitUntilQuiet(timerPeriodMilliseconds);
        return;
    }
    if (waitUntilQuiet(options.busyLimit)) return;
    ticksFollowClock = true;
    std::fprintf(stderr,
                 "abacore-headless: the processor did not halt within %u ms at tick %u; "
                 "from now on the ticks follow the clock\n",
                 options.busyLimit, tick);
}

bool hardwareTiming() { return options.timing == TimingMode::Hardware; }

// The hardware mode's pictures: the shades in the runner's colours at port 2's contrast.
void shadesNow(LcdShades& shades, ShadePalette& palette) {
    copyLcdShades(shades);
    lcdShadePalette(whiteOnBlack, lcdContrast(), palette);
}

bool writeShadePicture(const std::string& fileName) {
    if (pictureFormatOf(fileName.c_str()) != PictureFormat::Png) return false;
    LcdShades shades;
    ShadePalette palette;
    shadesNow(shades, palette);
    return saveShadeScreenshot(fileName.c_str(), shades, options.scale, palette, shadeCount);
}

void writePicture(const std::string& fileName) {
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    if (hardwareTiming() && pictureFormatOf(fileName.c_str()) == PictureFormat::Png) {
        if (writeShadePicture(fileName)) return;
    } else if (writeLcdPicture(fileName.c_str(), picture, options.scale)) {
        return;
    }
    const char* reason = saveFailureReason();
    std::fprintf(stderr, "abacore-headless: cannot write the picture \"%s\"%s%s\n",
                 fileName.c_str(), *reason ? ": " : "", reason);
    pictureFailed = true;
}

// --gif: the recording starts with the picture of tick 0 (after its events, as a screenshot
// at 0 sees it) and takes the picture after every tick; a failure ends it with a message.
void recordingFailed() {
    std::fprintf(stderr, "abacore-headless: %s\n", captureFailureMessage());
    pictureFailed = true;
}

void startRecording() {
    if (options.gif.empty()) return;
    if (hardwareTiming()) {
        LcdShades shades;
        ShadePalette palette;
        shadesNow(shades, palette);
        if (!startGifShadeRecording(options.gif.c_str(), shades, options.scale, palette,
                                    shadeCount))
            recordingFailed();
        return;
    }
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    if (!startGifRecording(options.gif.c_str(), picture, options.scale, whiteOnBlack))
        recordingFailed();
}

void recordTick() {
    if (!gifRecordingActive()) return;
    if (hardwareTiming()) {
        LcdShades shades;
        copyLcdShades(shades);
        if (!recordGifShadeTick(shades)) recordingFailed();
        return;
    }
    uint8_t picture[lcdBytes];
    copyLcdPicture(picture);
    if (!recordGifTick(picture)) recordingFailed();
}

void finishRecording() {
    if (gifRecordingActive() && !stopGifRecording()) recordingFailed();
}

// Deterministic mode's pause in the ON-key sequence: a wait for the processor to handle the
// interrupt just posted and halt again (once the ticks follow the clock, the pause's own time).
void waitForHalt(uint32_t milliseconds) {
    waitUntilQuiet(ticksFollowClock ? milliseconds : options.busyLimit);
}

// The ROM image named, or with --demo the built-in test firmware (when this build carries it).
int loadRunnerRom(std::string& reason) {
    if (!options.demo) return loadCheckedRom(reason);
#ifdef ABACORE_DEMO_FIRMWARE
    return loadRomImage(testFirmwareImage, testFirmwareImageSize);
#else
    reason = "This build carries no test firmware for --demo (pasmo was missing when it was made).";
    return -1;
#endif
}

// The emulation thread asks for the close only when an illegal opcode ended its run.
bool closeWasRequested() { return closeRequests() > 0; }

void stateEventFailed(const char* what, const std::string& fileName, const char* reason) {
    std::fprintf(stderr, "abacore-headless: %s \"%s\" %s\n", what, fileName.c_str(), reason);
    stateFailed = true;
}

void saveStateEvent(const std::string& fileName) {
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!takeMachineSnapshot(snapshot, reason))
        return stateEventFailed("cannot save the state", fileName, reason);
    if (saveSnapshotFile(fileName.c_str(), snapshot) == 1) return;
    const char* why = saveFailureReason();
    stateEventFailed("cannot save the state", fileName, *why ? why : "could not be written");
}

void loadStateEvent(const std::string& fileName) {
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!loadSnapshotFile(fileName.c_str(), snapshot, reason) ||
        !restoreMachineSnapshot(snapshot, reason))
        return stateEventFailed("cannot load the state", fileName, reason);
    keyTracker.release();
    clearRewindHistory();
}

// Back to the step taken before tick `tick - ticks`; the history keeps a step every
// rewindStepTicks ticks, the newest before newestStepTick.
void rewindEvent(uint32_t tick, uint32_t ticks) {
    const char* reason = "the calculator's history does not reach that far back";
    uint32_t target = tick - ticks;
    if (target > newestStepTick ||
        !rewindSteps((newestStepTick - target) / rewindStepTicks, true, reason)) {
        std::fprintf(stderr, "abacore-headless: cannot rewind %u ticks at tick %u: %s\n", ticks,
                     tick, reason);
        stateFailed = true;
        return;
    }
    newestStepTick = target;
}

bool isAfterTick(EventKind kind) {
    return kind == EventKind::Screenshot || kind == EventKind::SaveState ||
           kind == EventKind::LoadState;
}

// The events of one tick: key events, stops and rewinds before it fires, screenshots and
// states after it.
void applyEvents(uint32_t tick, bool screenshots) {
    for (const ScriptEvent& event : options.events) {
        if (event.tick != tick || isAfterTick(event.kind) != screenshots) continue;
        switch (event.kind) {
        case EventKind::Press: {
            const KeyBounds& b = keyRects[event.keyIndex].bounds;
            keyTracker.press((b.left + b.right) / 2, (b.top + b.bottom) / 2);
            break;
        }
        case EventKind::Release: keyTracker.release(); break;
        case EventKind::Stop:
            if (emulationThread && !closeWasRequested()) {
                stopFailed = !stopEmulation();
                if (stopFailed)
                    std::fprintf(
                        stderr,
                        "abacore-headless: the emulation thread did not stop within %u ms\n",
                        stopWaitMilliseconds);
                stopped = true;
            }
            break;
        case EventKind::Screenshot: writePicture(event.file); break;
        case EventKind::SaveState: saveStateEvent(event.file); break;
        case EventKind::LoadState: loadStateEvent(event.file); break;
        case EventKind::Rewind: rewindEvent(tick, event.ticks); break;
        }
    }
}

void run() {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    if (!options.realtime) settle(0);
    applyEvents(0, false);
    linkBeforeTick(0);
    if (!debugAfterTick(0)) pictureFailed = true;
    startRecording();
    applyEvents(0, true);
    for (uint32_t tick = 1; tick <= options.ticks && !closeWasRequested(); ++tick) {
        if (options.realtime) {
            next += std::chrono::milliseconds(timerPeriodMilliseconds);
            std::this_thread::sleep_until(next);
        }
        applyEvents(tick, false);
        linkBeforeTick(tick);
        debugBeforeTick(tick);
        // The ON key's last interrupt is handled before the tick, as 50 ms would allow.
        if (!options.realtime) settle(tick);
        if (tick % rewindStepTicks == 0) newestStepTick = tick;
        rewindTick();
        if (hardwareTiming() && !options.realtime) grantTStates(tickTStates);
        onTimer();
        if (!options.realtime) settle(tick);
        linkAfterTick(tick);
        if (!debugAfterTick(tick)) pictureFailed = true;
        recordTick();
        applyEvents(tick, true);
    }
    finishRecording();
}

// --timing-report: how far the processor got against the host's clock, and the CPU time it
// cost (the whole process's, the runner's own thread included) per second of calculator time.
void reportTiming(std::chrono::steady_clock::time_point hostStart, std::clock_t cpuStart) {
    const double hostSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double calculatorSeconds = double(tStates) / double(cpuClockHz);
    const double factor = speedFactor(options.speed);
    const double expected = hostSeconds * double(cpuClockHz) * factor;
    std::fprintf(stderr,
                 "abacore-headless: timing: %llu T-states (%.3f s of calculator time) in %.3f s "
                 "of host time",
                 static_cast<unsigned long long>(tStates), calculatorSeconds, hostSeconds);
    if (options.realtime && factor > 0)
        std::fprintf(stderr, ", %+.3f %% against %.0f due",
                     100.0 * (double(tStates) - expected) / expected, expected);
    std::fprintf(stderr, "; CPU %.3f s, %.3f %% of one core per calculator second\n", cpuSeconds,
                 calculatorSeconds > 0 ? 100.0 * cpuSeconds / calculatorSeconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    installFileHost(posixFileHost());
    try {
        if (!parseArguments(argc, argv, options)) {
            std::fputs(runnerUsage, stdout);
            std::fputs(linkUsage, stdout);
            std::fputs(debugUsage, stdout);
            return ExitRan;
        }
        if (options.showVersion) {
            std::puts(programVersionLine);
            return ExitRan;
        }
        setFileNames(options);
        std::string debugError;
        if (!prepareDebugging(options.debug, debugError)) throw UsageError{debugError};
    } catch (const UsageError& error) {
        std::fprintf(stderr, "abacore-headless: %s\nTry abacore-headless --help.\n",
                     error.message.c_str());
        return ExitUsage;
    }

    FrontEndHost host = threadHost();
    if (!options.realtime) host.pauseOnSequence = waitForHalt;
    installFrontEndHost(host);
    installTimingHost(threadTimingHost());
    setTimingMode(options.timing);
    setSteppedTiming(hardwareTiming() && !options.realtime);
    setEmulationSpeed(options.speed);
    const auto hostStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();

    static MachineSnapshot loadedState;
    if (!options.loadState.empty()) {
        const char* reason = "";
        if (!loadSnapshotFile(options.loadState.c_str(), loadedState, reason)) {
            std::fprintf(stderr, "abacore-headless: cannot load the state \"%s\" %s\n",
                         options.loadState.c_str(), reason);
            return ExitStateFailed;
        }
    }
    enableRewindHistory(true);
    startDebugging();

    const char* message = nullptr;
    std::string romReason;
    const int romResult = loadRunnerRom(romReason);
    // Named before the machine starts, since a start from a file that is no state file is a
    // cold one (a saved state given with --load-state has been read already).
    const std::string stateProblem = romResult >= 1 && options.loadState.empty()
                                         ? describeUnusableStateFile(stateFileName())
                                         : std::string();
    const bool started = options.loadState.empty()
                             ? startLoadedMachine(romResult, StartState::FromStateFile, message)
                             : startSnapshotMachine(romResult, loadedState, message);
    if (!started) {
        std::fputs("abacore-headless: the emulation thread could not be started\n", stderr);
        return ExitNoThread;
    }
    if (romFailed) {
        if (message) std::puts(message);
        if (!romReason.empty()) std::fprintf(stderr, "abacore-headless: %s\n", romReason.c_str());
        return ExitRomUnusable;
    }
    if (!stateProblem.empty())
        std::fprintf(stderr, "abacore-headless: %s The calculator starts afresh.\n",
                     stateProblem.c_str());

    startLink(options.link, !options.realtime);
    run();
    finishLink();
    const bool breakEnded = breakEndedRun();
    if (!options.screenshot.empty()) {
        if (!options.realtime && !closeWasRequested()) settle(options.ticks);
        writePicture(options.screenshot);
    }

    if (closeWasRequested()) {
        waitUntilQuiet(stopWaitMilliseconds);  // the thread ends right after its close request
        forgetEndedThread();
        const bool traceWhole = finishDebugging();
        if (breakEnded) {
            std::printf("Stopped at PC 0x%04X\n", regs.pc);
            return traceWhole ? ExitBreakpoint : ExitPictureNotWritten;
        }
        char report[illegalOpcodeReportCapacity];
        formatIllegalOpcodeReport(regs.pc, report);
        std::puts(report);
        return ExitIllegalOpcode;
    }

    bool stoppedCleanly = stopped ? !stopFailed : stopEmulation();
    if (!stopped && !stoppedCleanly)
        std::fprintf(stderr, "abacore-headless: the emulation thread did not stop within %u ms\n",
                     stopWaitMilliseconds);
    std::puts(stopped ? "stopped" : "running");
    std::fflush(stdout);
    if (options.timingReport && stoppedCleanly) reportTiming(hostStart, cpuStart);

    if (!finishDebugging()) pictureFailed = true;
    int exitCode = pictureFailed ? ExitPictureNotWritten : stateFailed ? ExitStateFailed : ExitRan;
    if (exitCode == ExitRan && options.link.strict && linkFailed()) exitCode = ExitLinkFailed;
    if (options.save && !stoppedCleanly) {
        std::fputs(
            "abacore-headless: the state is not saved, as the processor could not be stopped\n",
            stderr);
        exitCode = ExitNotSaved;
    } else if (options.save && saveState() != 1) {
        const char* reason = saveFailureReason();
        std::fprintf(stderr, "abacore-headless: cannot save the state file \"%s\"%s%s\n",
                     stateFileName(), *reason ? ": " : "", reason);
        exitCode = ExitNotSaved;
    }
    // A thread that could not be stopped still runs: end without tearing down what it uses.
    if (!stoppedCleanly) {
        std::fflush(stderr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
