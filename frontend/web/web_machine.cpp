#include "frontend/web/web_machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/control_word.h"
#include "core/run_loop.h"
#include "core/state_image.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/emulation_control.h"
#include "frontend/startup/rom_check.h"
#include "frontend/web/web_host.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"
#include "hardware/timing.h"
#include "test_firmware.h"

namespace {

constexpr char folder[] = "/abacore";
bool running = false;
bool demo = false;

// A user's file name as a name in the page's folder: its last part, without NUL and "/", at
// most 200 characters.
std::string localName(const char* name) {
    std::string text = name ? name : "";
    size_t slash = text.find_last_of('/');
    if (slash != std::string::npos) text = text.substr(slash + 1);
    std::string clean;
    for (char c : text)
        if (c != '\0' && clean.size() < 200) clean += c;
    if (clean.empty() || clean == "." || clean == "..") clean = "file";
    return clean;
}

bool putFile(const std::string& name, const uint8_t* bytes, size_t size) {
    unlink(name.c_str());
    return writeWholeFile(name.c_str(), bytes, size) == 1;
}

}  // namespace

void prepareWebMachine() {
    installFileHost(posixFileHost());
    mkdir(folder, 0700);
    chdir(folder);
}

std::string checkRomBytes(const char* name, const uint8_t* bytes, size_t size) {
    const std::string file = localName(name);
    if (!putFile(file, bytes, size)) return "\"" + file + "\" could not be read.";
    std::string problem = describeRomProblem(file.c_str(), checkRomFile(file.c_str()));
    unlink(file.c_str());
    return problem;
}

std::string startWebMachine(const uint8_t* rom, size_t romSize, const uint8_t* state,
                            size_t stateSize, const char* stateName) {
    if (rom) {
        std::string problem = checkRomBytes("ROM image", rom, romSize);
        if (!problem.empty()) return problem;
    }
    controlWord.store(ControlNone);
    int result =
        rom ? loadRomImage(rom, romSize) : loadRomImage(testFirmwareImage, testFirmwareImageSize);
    if (result != 1) return result == -2 ? romVersionMessage : romReadFailedMessage;
    running = true;
    demo = rom == nullptr;
    coldResetMachine();
    forgetSleep();
    if (state && stateSize > 0) return loadWebState(stateName, state, stateSize);
    return "";
}

bool webMachineRunning() { return running; }
bool webMachineIsDemo() { return demo; }

bool webStateBytes(uint8_t* out) {
    if (!running) return false;
    stateImage.registerSlot = regs;
    std::memcpy(out, &stateImage, sizeof stateImage);
    return true;
}

std::string loadWebState(const char* name, const uint8_t* bytes, size_t size) {
    const std::string file = localName(name);
    if (!putFile(file, bytes, size)) return "\"" + file + "\" could not be read.";
    std::string problem = describeUnusableStateFile(file.c_str());
    if (problem.empty() && running) {
        setStateFileName(file);
        loadState();
        coldStart = false;  // a saved calculator resumes, as at a program's start
        controlWord.store(ControlNone);
        forgetSleep();
    }
    unlink(file.c_str());
    return problem;
}
