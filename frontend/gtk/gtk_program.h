// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the native program's files share: the application and its one window, the view
// settings, the calculator's files and starts, and the handlers that each file supplies.
// Everything here runs on the main loop's thread (the window thread); the emulation thread
// reaches it only through the requests in emulation_host.cpp.

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/capture/capture.h"
#include "frontend/host/host_services.h"
#include "frontend/session/pacer.h"
#include "frontend/skin/skin_layout.h"
#include "hardware/timing.h"

inline constexpr char applicationId[] = "org.abacore.Abacore";
inline constexpr char windowTitle[] = "Abacore 1.0";
inline constexpr char promptTitle[] = "Abacore";

extern GtkApplication* application;
extern GtkWindow* mainWindow;      // null until created and after it is destroyed
extern GtkWidget* calculatorArea;  // the drawing area of the skin and the LCD

// ---- settings.cpp: the view and the folders last used, remembered in
// $XDG_CONFIG_HOME/abacore/settings.ini ----

// The LCD's colour schemes: dark pixels on a grey-green panel, or white on black.
enum class LcdScheme { GreyGreen, Classic };
// A scheme's two colours as 0xRRGGBB: a lit pixel's and a dark one's.
struct SchemeColours {
    uint32_t lit, dark;
};
SchemeColours schemeColours(LcdScheme scheme);

struct ViewSettings {
    uint32_t scale = 0;        // the window's, 1 to 3 (0 until the window is made)
    uint32_t chosenScale = 0;  // chosen in the menu (now or in an earlier run); 0 for none
    LcdScheme colours = LcdScheme::GreyGreen;
    std::string lastRom;     // the ROM image last opened from the menu (or dropped); may be empty
    std::string sendFolder;  // the folder of the files last sent from the menu
    std::string receiveFolder;                    // the folder last received into
    uint32_t pictureScale = defaultPictureScale;  // of screenshots, copies and recordings: 1-8
    TimingMode timing = TimingMode::KeyEvents;
    EmulationSpeed speed = EmulationSpeed::Calculator;  // of the hardware timing mode
    // The ROM images opened from the menu (or dropped) and the states saved or loaded through
    // Save state as... and Load state..., the newest first (frontend/session/recent_files.h).
    std::vector<std::string> recentRoms, recentStates;
};

extern ViewSettings viewSettings;

void loadSettings();
// Writes the settings file (its folder created when missing); a failure is reported on stderr
// only, since the calculator does not depend on it.
void saveSettings();
const char* lcdColoursName(LcdScheme colours);
// The settings' and the menu's names: "keys" and "hardware"; "calculator", "2x", "4x" and
// "unlimited".
const char* timingName(TimingMode timing);
const char* speedName(EmulationSpeed speed);

// ---- painting.cpp ----

// The skin picture, from the image the program carries; false when it cannot be decoded.
bool loadSkinPicture();
void drawCalculator(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer);
// Key `index` of the key table now looks pressed or raised (the host's showKey).
void setKeyLook(uint8_t index, KeyLook look);
// The area's size for the scale in viewSettings.
void applyScale();
// The picture point under a point of the area (in the skin's own pixels).
void areaToPicture(double x, double y, int32_t& pictureX, int32_t& pictureY);

// ---- main_window.cpp ----

// The menu's actions on the application, with their shortcuts (at its startup).
void setupActions();
void createMainWindow();
// Shows the calculator at this scale (1 to 3); `remember` for a choice of the menu, which the
// settings keep (--scale holds for the run only).
void showAtScale(uint32_t scale, bool remember);
// The window's title: "Abacore 1.0", with the speed of the hardware timing mode after it when
// it is not the calculator's ("Abacore 1.0 - 4x", "- Unlimited", "- Turbo" while the turbo key
// is down). Called by the timer.
void showSpeedInTitle();
// Shows the main window, and the dialog open over it, in front.
void presentProgram();
// The header bar's line under the title: the ROM image's file name, "Demo", or nothing.
void showWhatRuns(const std::string& text);
// The dialog that a second start brings to the front with the window (null when none).
extern GtkWindow* openDialog;
void setOpenDialog(GtkWindow* dialog);

// ---- emulation_host.cpp: the front end's services, the timer, the calculator's starts ----

void installGtkHost();
void startTimer();
void stopTimer();

// What runs in the calculator: a ROM image file, or the test firmware the program carries.
struct RomChoice {
    bool demo = false;
    std::string romName;    // a file, when not the demo
    std::string stateName;  // the state file that goes with it
};

// The program's start with the files of its command line (the state file is read). A ROM that
// cannot be used leaves the skin's notice and opens the no-ROM dialog.
void startCalculator(const RomChoice& choice);
// A ROM chosen while the program runs (menu, no-ROM dialog, a dropped file, a second start):
// with no calculator running it starts as startCalculator would; with one running, the close
// sequence asks whether to save first, and the new one then starts afresh (no state file).
void switchCalculator(const RomChoice& choice);
// True while a calculator runs (a usable ROM was started).
bool calculatorRunning();
// True while the calculator that runs is the demo.
bool demoRunning();
// The host's closeWindow: ends the program, or starts the calculator that a switch waits for.
void endCalculatorSession();
// A switch waiting for the close sequence is given up (the prompt was cancelled, a save failed).
void dropPendingSwitch();

// The state files that go with a ROM image and with the demo: the command line's --ram for
// what it starts, else the defaults of the data folder (so that the demo never writes over a
// calculator's state, nor the other way round).
extern std::string romStateFile;
extern std::string demoStateFile;
RomChoice romFileChoice(const std::string& romName);
RomChoice demoChoice();

// ---- files.cpp: the default files and the data folder ----

// $XDG_DATA_HOME/abacore (~/.local/share/abacore).
std::string dataFolder();
std::string defaultRomName();    // Ti85rom.bin there
std::string defaultStateName();  // Ti85stat.bin there
std::string demoStateName();     // Demo-stat.bin there
// Creates the folder of a file when it is the data folder and does not exist yet; false (and
// an error text) when that failed.
bool prepareFolderOf(const std::string& fileName, std::string& error);
// A name made absolute against `folder` (the caller's working folder), for names a second
// start hands over.
std::string absoluteName(const std::string& name, const char* folder);

// ---- dialogs.cpp ----

void installGtkClosing();
// A message box over the main window (caption "Abacore 1.0"): heading and text.
void showMessage(GtkMessageType type, const std::string& heading, const std::string& text);
// The no-ROM dialog: names the file and the reason, offers Open ROM..., Run the demo, Close.
void showNoRomDialog(const std::string& romName, const std::string& reason);
void dismissNoRomDialog();
// Open ROM...: the file chooser, then the check and the switch.
void chooseRomFile();
// A ROM image chosen by name (Open ROM..., a recent one): checked, then started as the menu
// starts one (remembered among the recent ROM images), or refused with the reason.
void openChosenRom(const std::string& fileName);
// A file dropped on the window, or named by a second start while a calculator runs: a
// calculator file is sent to the calculator, any other offered as the ROM image.
void offerRomFile(const std::string& fileName);
// Files dropped on the window together: the calculator files among them are sent (the others
// reported as not sent); a single other file is offered as the ROM image.
void offerDroppedFiles(const std::vector<std::string>& fileNames);
void showKeyboardHelp();
void showAbout();

// ---- link_cable.cpp: the link cable's menu entries, its bar under the skin, its messages ----

// The bar that shows the armed or running transfer with its Cancel button (hidden while none
// is); it also sets the link actions' states. Made once, with the window.
GtkWidget* buildLinkBar();
// Arms one transfer of the files' variables to the running calculator (which receives them
// in its LINK menu's RECV); files that are no calculator file are named with the reason.
void sendFiles(const std::vector<std::string>& fileNames);
// Arms receiving whatever the calculator sends next into `folder` (remembered).
void receiveInto(const std::string& folder);
void chooseFilesToSend();    // Send file to calculator...: the file chooser, several at once
void chooseReceiveFolder();  // Receive from calculator...: the folder chooser
void cancelTransfer();       // Cancel: ends the armed or running transfer
// The timer's work: the transfer's timeouts and progress; once it has ended, its message.
void pollLinkCable();
// The calculator's session ends (a switch, the program's end): an armed transfer is cancelled;
// its message is shown when `showOutcomeNow`, dropped otherwise.
void endLinkCable(bool showOutcomeNow);

// ---- capture_menu.cpp: screenshots, the clipboard, GIF recordings ----

// "REC" for the header bar, shown while a recording runs. Made once, with the window.
GtkWidget* buildRecordingMark();
void saveScreenshot();   // Save screenshot...: the LCD now, a PNG through the file chooser
void copyScreen();       // Copy screen: the same picture on the clipboard
void toggleRecording();  // Record GIF: the file chooser and the start, or the stop
// The picture size (1 to 8) of all three, remembered.
void setPictureScale(unsigned scale);
// The timer's work while a recording runs: the LCD's picture of this tick.
void recordingTick();
// The program ends: a running recording is stopped and saved (a failure reported on the
// terminal: the window is gone).
void endRecording();

// ---- debugger_window.cpp: the Debugger window (frontend/debug_session.h underneath) ----

// Installs the debugging session as the emulation thread's loop (at the program's startup).
void installDebugger();
// Opens the Debugger window (menu, Ctrl+D) and puts the calculator under the debugger.
void showDebugger();
// Loads a symbol file for the debugger (--symbols); a bad one is refused with a message.
void loadDebuggerSymbols(const std::string& fileName);
// A saved state was put in place: a paused debugger shows the machine afresh.
void debuggerMachineReplaced();
// The calculator's session ends: the window goes and the calculator runs without it.
void endDebugger();

// ---- keyboard.cpp ----

// Wires the PC keyboard to the calculator on the main window (after its area is made): the
// keys, and the release of a held key when the pointer leaves the calculator or the window
// stops being the active one.
void attachKeyboard(GtkWindow* window);

// ---- saved_states.cpp: saved states, the quick slots, rewinding, Reset and Restart ----

// The State section's actions, at the application's startup; the rewind history is kept from
// then on.
void setupStateActions();
// The menu's State section: Save state as..., Load state..., the slots with their times, the
// rewind key's reminder, Restart and Reset calculator....
void appendStateMenu(GMenu* menu);
// The window's state keys (after it is made): Ctrl+Shift+1-4 save to a slot, Ctrl+Alt+1-4 load
// one, Ctrl+R held rewinds.
void attachRewindKey(GtkWindow* window);
// The timer's work, before onTimer: a step of the rewind history, or one back while Ctrl+R is
// held.
void stateTick();
// A new calculator starts: the history of the last one is forgotten.
void forgetHistory();
// The quick slots' rows (their pictures, times, Save and Load) into a popover of the menu.
void addSlotRows(GtkPopoverMenu* popover);
// The rows' pictures and times drawn afresh (the LCD colours changed).
void refreshSlotPictures();
// After the illegal-opcode report: Reset calculator, Load state... (a new thread on the machine
// put in place) or Close (errorBoxClosed: the program ends).
void offerIllegalOpcodeRecovery();
// Load state... of a file by its name (a recent one): the state put in place and remembered
// among the recent states, or the reason shown.
void loadStateByName(const std::string& fileName);

// ---- recent_menu.cpp: the menu's recent ROM images and states ----

// The submenu, into a section of the menu; the actions, before the menu is used.
void appendRecentMenu(GMenu* section);
// main_window.cpp: after an entry of a submenu was chosen, the menus built afresh (GTK shows a
// popover left on a submenu's page no more).
void menusAfterSubmenuChoice();
void setupRecentActions();
// A ROM image opened, a state saved or loaded by name: first in its list, remembered in the
// settings, the submenu relabelled.
void rememberRecentRom(const std::string& fileName);
void rememberRecentState(const std::string& fileName);
