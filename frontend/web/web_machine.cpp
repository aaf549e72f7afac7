// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/web/web_machine.h"

#include <unistd.h>

#include <cstring>

#include "core/control_word.h"
#include "core/run_loop.h"
#include "core/state_image.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/emulation_control.h"
#include "frontend/startup/rom_check.h"
#include "frontend/web/web_files.h"
#include "frontend/web/web_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "hardware/timing.h"
#include "test_firmware.h"

namespace {

// Runs one calculator from bytes the page supplies. The ROM and state checks take file names, so
// the bytes are first written to the current folder under the user's file name, checked, and
// removed again. prepareWebMachine, which sets that folder, must therefore come first. A
// successful ROM load sets running, on which webStateBytes and the loading in loadWebState depend.
constexpr char folder[] = "/abacore";
bool running = false;
bool demo = false;

}  // namespace

void prepareWebMachine() {
    installFileHost(posixFileHost());
    makeFolder(folder);
    chdir(folder);
}

std::string checkRomBytes(const char* name, const uint8_t* bytes, size_t size) {
    const std::string file = localName(name);
    if (putFile(".", file.c_str(), bytes, size).empty())
        return "\"" + file + "\" could not be read.";
    std::string problem = describeRomProblem(file.c_str(), checkRomFile(file.c_str()));
    unlink(file.c_str());
    return problem;
}

std::string startWebMachine(const uint8_t* rom, size_t romSize, const char* romName,
                            const uint8_t* state, size_t stateSize, const char* stateName) {
    if (rom) {
        std::string problem = checkRomBytes(romName, rom, romSize);
        // A refused ROM returns here, before the control word, the flags or the loaded firmware
        // change.
        if (!problem.empty()) return problem;
    }
    controlWord.store(ControlNone);
    int result =
        rom ? loadRomImage(rom, romSize) : loadRomImage(testFirmwareImage, testFirmwareImageSize);
    if (result != 1) return result == -2 ? romVersionMessage : romReadFailedMessage;
    // Must be set before the call to loadWebState below, which loads a state only while this is
    // true.
    running = true;
    demo = rom == nullptr;
    // The reset comes before the state, so a refused state file leaves a freshly started
    // calculator.
    coldResetMachine();
    forgetSleep();
    if (state && stateSize > 0) return loadWebState(stateName, state, stateSize);
    return "";
}

bool webMachineRunning() { return running; }
bool webMachineIsDemo() { return demo; }

bool webStateBytes(uint8_t* out) {
    if (!running) return false;
    // The registers live in regs while running, so they are copied into the image first.
    stateImage.registerSlot = regs;
    std::memcpy(out, &stateImage, sizeof stateImage);
    return true;
}

std::string loadWebState(const char* name, const uint8_t* bytes, size_t size) {
    const std::string file = localName(name);
    if (putFile(".", file.c_str(), bytes, size).empty())
        return "\"" + file + "\" could not be read.";
    std::string problem = describeUnusableStateFile(file.c_str());
    if (problem.empty() && running) {
        setStateFileName(file);
        // Works from the file named just above, so the unlink has to come later.
        loadState();
        coldStart = false;  // a saved calculator resumes, as at a program's start
        controlWord.store(ControlNone);
        // Otherwise calculatorAsleep would report the replaced state's halt until the next slice.
        forgetSleep();
    }
    unlink(file.c_str());
    return problem;
}
