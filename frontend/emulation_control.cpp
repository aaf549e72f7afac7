#include "frontend/emulation_control.h"

#include "core/run_loop.h"
#include "frontend/key_tracker.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

HostThread emulationThread = nullptr;
std::atomic<int32_t> runResult{0};
bool romFailed = false;

void postRequest(ControlWord request) {
    controlWord.exchange(request);
    frontEndHost.wakeEmulation();
}

uint32_t threadMain() {
    int32_t result = runCpu();
    runResult.store(result);
    if (result == ControlIllegalOpcode) frontEndHost.requestClose();
    return 0;
}

// A word left over from an earlier thread (a request posted after it ended) must not reach the
// new one; nor must the earlier thread's result.
bool startEmulationThread() {
    if (emulationThread) return false;
    runResult.store(0);
    controlWord.exchange(ControlNone);
    emulationThread = frontEndHost.startThread();
    return emulationThread != nullptr;
}

bool startMachine(const char*& message) {
    return startLoadedMachine(loadRom(), StartState::FromStateFile, message);
}

bool startLoadedMachine(int result, StartState state, const char*& message) {
    message = nullptr;
    romFailed = false;
    if (result >= 1) {
        if (state == StartState::Cold)
            coldResetMachine();
        else
            loadState();
        return startEmulationThread();
    }
    romFailed = true;
    if (result == -2) message = romVersionMessage;
    if (result == -1) message = romReadFailedMessage;
    return true;
}

// A sleeping processor is woken only by a key event: while the word holds ControlHalt the tick
// neither repaints nor wakes it. Nor does it replace an interrupt request that the run loop has
// not taken yet (the last one of the ON-key sequence, say): the loop repaints when it takes it.
void onTimer() {
    if (keyTracker.isActive()) {
        pressedKey.exchange(keyTracker.nextKeyCode());
        postRequest(ControlInterrupt);
        return;
    }
    int32_t word = controlWord.load(std::memory_order_relaxed);
    if (word == ControlHalt || word == ControlInterrupt) return;
    postRequest(ControlRepaint);
}

bool stopEmulation() {
    if (!emulationThread) return false;
    postRequest(ControlStop);
    bool ended = frontEndHost.waitForThread(emulationThread, stopWaitMilliseconds);
    if (!ended) frontEndHost.terminateThread(emulationThread);
    frontEndHost.releaseThread(emulationThread);
    emulationThread = nullptr;
    return ended;
}
