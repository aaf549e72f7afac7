// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the Windows program's files share: the main window, the instance, and the message
// handlers that mainWindowProc (main_window.cpp) hands each message to.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/host/host_services.h"
#include "frontend/startup/command_line.h"
#include "frontend/startup/program_version.h"
#include "resources/resource_ids.h"

extern HWND mainWindow;
extern HINSTANCE appInstance;
// Each pixel of the skin picture is a windowScale x windowScale block of client pixels
// (painting.cpp); mouse points are divided back before they reach the key tracker. It is the
// scale of the window's DPI times userScale, the one chosen in the menu (1 to 3).
extern int32_t windowScale;
extern int32_t userScale;

inline constexpr const char* windowCaption = programVersionLine;  // "Abacore 1.0"
inline constexpr char windowClassName[] = "AbacoreCalculator";
inline constexpr UINT_PTR timerId = 1;  // the 50 ms tick on the main window

// Resources of resources/abacore.rc.
inline constexpr WORD skinBitmapId = IDB_SKIN;
inline constexpr WORD iconId = IDI_ABACORE;
inline constexpr WORD savePromptId = IDD_SAVE_PROMPT;
inline constexpr WORD keyboardHelpId = IDD_KEYBOARD_HELP;

inline LPCSTR resourceName(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id)); }

// emulation_thread.cpp: the platform services of the portable front end, the machine start
// and the timer.
void installWin32Host();
bool onCreate(HWND window);
// Why the state file named cannot be loaded (it is no state file), for a warning, after a ROM
// image loaded with romResult (loadRom's) and before the machine starts from it; empty when it
// can be loaded or does not exist yet. stateFileNotice: onCreate's, shown once the window is
// open.
std::string unusableStateNotice(int romResult);
extern std::string stateFileNotice;

// file_calls.cpp: the machine files' platform calls (hardware/file_host.h).
void installWin32FileCalls();

// painting.cpp
// Draws key `index`'s edge, etched while pressed and raised at rest, on dc.
void drawKeyEdge(HDC dc, uint8_t index, KeyLook look);
LRESULT onEraseBackground(HWND window, HDC dc);
void onPaint(HWND window);

// window_scale.cpp: the DPI of the screen (the system's) and of a window; the outer size of a
// window of the given styles, with or without a menu bar, whose client area is the skin at the
// scale of that DPI times chosenScale; and WM_DPICHANGED (wParam the new DPI, lParam the
// suggested window rectangle).
UINT systemDpi();
UINT windowDpi(HWND window);
SIZE outerWindowSize(DWORD style, DWORD exStyle, bool menu, UINT dpi, int32_t chosenScale);
void onDpiChanged(HWND window, WPARAM wParam, LPARAM lParam);

// version_report.cpp: shows the version when the command line asks for it (--version), and
// returns whether it did.
bool reportVersionIfAsked(const char* commandLine);

// keyboard.cpp: the PC keyboard on the key tracker. Each returns true when it took the message
// (the window procedure then returns 0), false when DefWindowProcA should have it.
bool onKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
bool onKeyUp(WPARAM wParam);
bool onSysKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
bool onSysKeyUp(WPARAM wParam);
// Focus lost, a menu or a dialog opening: every key the keyboard holds is let go.
void releaseKeyboardKeys();
// A mouse press while Alt is down: Alt was not pressed alone, ALPHA is not pressed.
void cancelAltAlone();

// capture_menu.cpp: the system menu's capture entries, keyboard help and About.
void addCaptureMenu(HWND window);
// A WM_SYSCOMMAND or WM_COMMAND identifier: true when it was one of ours.
bool onCaptureCommand(UINT command);
// Ctrl and a key: true for Ctrl+S, Ctrl+C and Ctrl+G.
bool onShortcut(HWND window, UINT virtualKey);
// After each tick of the timer: the recording's next picture.
void recordCaptureTick();
// The capture's own posted messages (a recording that failed in a tick): true when it was one.
bool onCaptureMessage(UINT message);
// The window is about to close: a running recording is finished and kept.
void finishRecordingOnClose();
// For the message loop: a message of the keyboard help's window, handled.
bool isKeyboardHelpMessage(MSG& message);

// link_menu.cpp: the link cable's entries in the system menu (Send file to calculator...,
// Receive from calculator..., Cancel transfer) and files dropped on the window.
void addLinkMenu(HWND window);
// A WM_SYSCOMMAND or WM_COMMAND identifier: true when it was one of ours.
bool onLinkCommand(UINT command);
void onDropFiles(HDROP drop);
// After each tick of the timer: the transfer's progress in the title, its outcome's box.
void linkTick();
// The link's own posted messages (an outcome to show): true when it was one.
bool onLinkMessage(UINT message);
// The window is about to close: a transfer under way ends, what was received whole is kept.
void finishLinkOnClose();
// The window's title: the caption, "REC" while recording, the transfer under way.
void showWindowTitle();

// link_menu.cpp: files sent as if dropped on the window.
void sendFilesAsDropped(const std::vector<std::string>& names);

// opened_file.cpp: a file opened with the program, named alone on its command line. True,
// with the file's full name, when the command line is one name of a file that exists.
bool takeOpenedFile(const char* commandLine, std::string& fullName);
// Such a start runs in the program's folder (where its Start menu entry starts it).
void runInProgramFolder();
// Another copy runs: the file goes to it, taken there as a dropped file.
void handToRunningCopy(const std::string& fullName);
// This copy's window is up: the file is taken as a dropped file.
void sendOpenedFile(const std::string& fullName);
// WM_COPYDATA: true when it was a file handed over by another copy.
bool onCopyData(const COPYDATASTRUCT* data);
// The posted message that sends the files handed over: true when it was one.
bool onOpenedFileMessage(UINT message);

// registry_settings.cpp: values remembered under HKCU\Software\Abacore; "" or `fallback`
// when a value is not there (or not of its type).
std::string readSetting(const char* name);
void writeSetting(const char* name, const std::string& value);
DWORD readNumberSetting(const char* name, DWORD fallback);
void writeNumberSetting(const char* name, DWORD value);

// rom_menu.cpp: the system menu's Open ROM...; a start without /rom: takes the ROM image last
// opened there (before the window is created).
void useRememberedRom(const CommandLineResult& commandLine);
void addRomMenu(HWND window);
bool onRomCommand(UINT command);

// scale_menu.cpp: the system menu's Scale (1x, 2x, 3x). chooseStartScale sets userScale from
// the remembered one, as far as the window fits the work area at the DPI, before the window is
// created; onScaleMenuOpening greys what does not fit the window's monitor now.
void chooseStartScale(UINT dpi);
void addScaleMenu(HWND window);
void onScaleMenuOpening(HWND window);
bool onScaleCommand(UINT command);

// state_menu.cpp: the system menu's saved states, quick slots, Restart and Reset
// calculator...; the keys Ctrl+Shift+1-4 (save to a slot), Ctrl+Alt+1-4 (load one) and Ctrl+R
// held (rewind), taken before the calculator's keys.
void addStateMenu(HWND window);
void onStateMenuOpening();
bool onStateCommand(UINT command);
bool onStateKeyDown(WPARAM virtualKey);
void onStateKeyUp(WPARAM virtualKey);
// Focus lost, a menu or a dialog opening: the rewind key is let go.
void stopRewinding();
// The timer's work, before onTimer: a step of the rewind history, or one back while Ctrl+R is
// held.
void stateTick();
// After the illegal-opcode report: the offer of Reset calculator, Load state... and Close
// (modal). True when a new calculator runs; false for Close.
bool offerIllegalOpcodeRecovery();
// timing_menu.cpp: Speed and Timing in the system menu, remembered in the registry.
// loadTimingChoices before the window is made (the machine starts in the remembered mode).
void loadTimingChoices();
void addTimingMenu(HWND window);
// A WM_SYSCOMMAND or WM_COMMAND identifier: true when it was one of ours.
bool onTimingCommand(UINT command);
// " - 2x", " - 4x", " - Unlimited" or " - Turbo" in the hardware mode, else "": the title's.
std::string speedTitleMark();
// After each tick of the timer: the title follows the turbo key.
void timingTick();

// closing.cpp
void installWin32Closing();
void onClose(HWND window);
bool onQueryEndSession(HWND window);
