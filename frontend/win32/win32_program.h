#pragma once
// What the Windows program's files share: the main window, the instance, and the message
// handlers that mainWindowProc (main_window.cpp) hands each message to.

#include <windows.h>

#include <cstdint>

#include "frontend/host_services.h"
#include "resources/resource_ids.h"

extern HWND mainWindow;
extern HINSTANCE appInstance;

inline constexpr char windowCaption[] = "Abacore 1.0";
inline constexpr UINT_PTR timerId = 1;  // the 50 ms tick on the main window

// Resources of resources/abacore.rc.
inline constexpr WORD skinBitmapId = IDB_SKIN;
inline constexpr WORD iconId = IDI_ABACORE;
inline constexpr WORD savePromptId = IDD_SAVE_PROMPT;

inline LPCSTR resourceName(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id)); }

// emulation_thread.cpp: the platform services of the portable front end, the machine start
// and the timer.
void installWin32Host();
bool onCreate(HWND window);

// file_calls.cpp: the machine files' platform calls (hardware/file_host.h).
void installWin32FileCalls();

// painting.cpp
// Draws key `index`'s edge, etched while pressed and raised at rest, on dc.
void drawKeyEdge(HDC dc, uint8_t index, KeyLook look);
LRESULT onEraseBackground(HWND window, HDC dc);
void onPaint(HWND window);

// closing.cpp
void installWin32Closing();
void onClose(HWND window);
bool onQueryEndSession(HWND window);
