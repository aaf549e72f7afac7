// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The GTK side of the emulation thread: the front end's services (the std::thread host, with
// the repaint and close requests handed to the main loop through idle callbacks, which GLib
// allows from any thread), the 50 ms timer, and the calculator's starts: the command line's,
// and a ROM chosen while the program runs, which goes through the close sequence first so
// that the running calculator's state can be saved.

#include <atomic>
#include <cstdio>

#include "frontend/gtk/gtk_program.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/thread_host.h"
#include "frontend/startup/rom_check.h"
#include "hardware/machine_files.h"
#include "test_firmware.h"

namespace {

// One idle callback at a time: the run loop may ask for many repaints before one is drawn.
std::atomic<bool> repaintQueued{false};

gboolean repaintNow(gpointer) {
    repaintQueued.store(false);
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
    return G_SOURCE_REMOVE;
}

// Emulation thread: no GTK call here, only the idle source added to the main context.
void requestRepaint() {
    if (!repaintQueued.exchange(true))
        g_idle_add_full(G_PRIORITY_DEFAULT, repaintNow, nullptr, nullptr);
}

gboolean closeNow(gpointer) {
    if (mainWindow) closeRequested();
    return G_SOURCE_REMOVE;
}

void requestClose() { g_idle_add_full(G_PRIORITY_DEFAULT, closeNow, nullptr, nullptr); }

void showKey(uint8_t index, KeyLook look) { setKeyLook(index, look); }

void pauseOnSequence(uint32_t milliseconds) { g_usleep(gulong(milliseconds) * 1000); }

guint timerSource = 0;

gboolean tick(gpointer) {
    stateTick();
    onTimer();
    showSpeedInTitle();
    pollLinkCable();
    recordingTick();
    return G_SOURCE_CONTINUE;
}

guint inhibitCookie = 0;
bool running = false;
bool runningDemo = false;  // the calculator that runs is the demo
bool switchPending = false;
RomChoice pendingChoice;

void inhibitLogout() {
    if (inhibitCookie || !mainWindow) return;
    inhibitCookie = gtk_application_inhibit(
        application, mainWindow, GTK_APPLICATION_INHIBIT_LOGOUT,
        "The calculator is running: close Abacore first, so that it can save its state.");
}

void allowLogout() {
    if (inhibitCookie) gtk_application_uninhibit(application, inhibitCookie);
    inhibitCookie = 0;
}

int loadChosenRom(const RomChoice& choice, std::string& reason) {
    if (choice.demo) return loadRomImage(testFirmwareImage, testFirmwareImageSize);
    return loadCheckedRom(reason);
}

// The header bar's line for what runs now.
void showChoice(const RomChoice& choice) {
    if (choice.demo) {
        showWhatRuns("Demo");
        return;
    }
    gchar* base = g_path_get_basename(choice.romName.c_str());
    showWhatRuns(base);
    g_free(base);
}

void startWith(const RomChoice& choice, StartState state) {
    letGoOfPcKeys();
    running = false;
    showWhatRuns("No ROM image");
    const std::string romName = choice.demo ? "the built-in test firmware" : choice.romName;
    if (!setRomFileName(romName)) {
        romFailed = true;
        showNoRomDialog(romName, "Its name is longer than " + std::to_string(fileNameCapacity - 1) +
                                     " characters.");
        return;
    }
    if (!setStateFileName(choice.stateName)) {
        romFailed = true;
        showMessage(GTK_MESSAGE_ERROR, "The state file's name is too long",
                    "\"" + choice.stateName + "\" is longer than " +
                        std::to_string(fileNameCapacity - 1) +
                        " characters; name another one with --ram.");
        return;
    }
    std::string reason;
    int result = loadChosenRom(choice, reason);
    const std::string stateProblem = result == 1 && state == StartState::FromStateFile
                                         ? describeUnusableStateFile(stateFileName())
                                         : "";
    const char* message = nullptr;
    forgetHistory();
    setTimingMode(viewSettings.timing);  // no thread runs here
    setEmulationSpeed(viewSettings.speed);
    bool started = startLoadedMachine(result, state, message);
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
    if (romFailed) {
        showNoRomDialog(romName, reason);
        return;
    }
    if (!started) {
        romFailed = true;  // nothing runs: closing asks nothing
        showMessage(GTK_MESSAGE_ERROR, "The calculator could not be started",
                    "No thread could be created for the emulation.");
        return;
    }
    running = true;
    runningDemo = choice.demo;
    showChoice(choice);
    inhibitLogout();
    if (!stateProblem.empty())
        showMessage(GTK_MESSAGE_WARNING, "The calculator starts afresh",
                    stateProblem + " A save leaves it as it is.");
}

// From the main loop, once the dialog whose answer ended the session has gone: a dialog
// must not outlive the window it belongs to.
gboolean endProgram(gpointer) {
    if (mainWindow) gtk_window_destroy(mainWindow);
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_REMOVE;
}

}  // namespace

void installGtkHost() {
    FrontEndHost host = threadHost();
    host.requestRepaint = requestRepaint;
    host.requestClose = requestClose;
    host.showKey = showKey;
    host.pauseOnSequence = pauseOnSequence;
    installFrontEndHost(host);
    installTimingHost(threadTimingHost());
    installGtkClosing();
}

void startTimer() {
    if (!timerSource) timerSource = g_timeout_add(timerPeriodMilliseconds, tick, nullptr);
}

void stopTimer() {
    if (timerSource) g_source_remove(timerSource);
    timerSource = 0;
}

void startCalculator(const RomChoice& choice) { startWith(choice, StartState::FromStateFile); }

bool calculatorRunning() { return running; }

bool demoRunning() { return running && runningDemo; }

void switchCalculator(const RomChoice& choice) {
    if (closeInProgress()) {
        presentProgram();
        return;
    }
    if (!running) {
        startCalculator(choice);
        return;
    }
    pendingChoice = choice;
    switchPending = true;
    closeRequested();
}

void dropPendingSwitch() { switchPending = false; }

// After an illegal opcode the program ends whatever was waiting.
void endCalculatorSession() {
    allowLogout();
    running = false;
    endDebugger();
    if (switchPending && runResult.load() != ControlIllegalOpcode && mainWindow) {
        switchPending = false;
        endLinkCable(true);   // the cable goes with the calculator it was attached to
        installGtkClosing();  // a new close sequence for the new calculator
        startWith(pendingChoice, StartState::Cold);
        return;
    }
    endLinkCable(false);
    endRecording();
    stopTimer();
    g_idle_add(endProgram, nullptr);
}

std::string romStateFile;
std::string demoStateFile;

RomChoice romFileChoice(const std::string& romName) {
    return RomChoice{false, romName, romStateFile};
}

RomChoice demoChoice() { return RomChoice{true, "", demoStateFile}; }
