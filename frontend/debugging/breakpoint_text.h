// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Breakpoints and watches as the Debugger window's Break at box takes them, with the names of
// loadedSymbols:
//   ADDR|NAME [page P] [count N]   an execution breakpoint (a plain address set again removes
//                                  the ones there)
//   read|write ADDR[-ADDR]         a memory watch
//   in|out PORT                    a port watch
//   interrupt                      the interrupt breakpoint, on or off
// Only while no run loop runs (paused).

#include <string>

// Sets (or removes) what the text says; false with a message, nothing changed, for a text that
// says nothing of the above, an address or name that does not exist or a range that wraps.
// `done` says what was done ("breakpoint at 4A2B set").
bool applyBreakpointText(const std::string& text, std::string& done, std::string& error);

// Every breakpoint and watch, one a line ("4A2B DrawText, page 2, count 3"); "" for none.
std::string describeBreakpoints();
