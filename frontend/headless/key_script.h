// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headless runner's key scripts: one event a line, blank lines and lines starting with "#"
// ignored, keywords without regard to case:
//   press KEY at T          press the key (its name or label in the key table, or code:N) on the
//                           middle of its rectangle, before timer tick T
//   release at T            release the mouse button before tick T
//   screenshot FILE at T    write the LCD picture (FILE.png or FILE.pbm) after tick T; FILE is
//                           the text between the keyword and the final " at T" as written,
//                           blanks inside it kept
//   stop at T               stop the emulation before tick T, as the window's close does
//   save-state FILE at T    save a snapshot of the machine after tick T: FILE (a state file)
//                           and FILE.snapshot beside it (hardware/snapshot.h); FILE as for
//                           screenshot
//   load-state FILE at T    put such a snapshot in place after tick T
//   rewind N at T           before tick T, go back to the machine and keys as they were before
//                           tick T - N (N > 0 and T - N a multiple of 5, at least 5: the rewind
//                           history's steps; N at most 1200, one minute)
// Tick 0 is the start: its events come after the processor first settles, before tick 1.

#include <cstdint>
#include <string>
#include <vector>

enum class EventKind { Press, Release, Screenshot, Stop, SaveState, LoadState, Rewind };

inline constexpr uint32_t maxRewindTicks = 1200;

struct ScriptEvent {
    EventKind kind;
    uint32_t tick;
    uint8_t keyIndex;    // Press: index into keyRects
    std::string file;    // Screenshot, SaveState, LoadState
    uint32_t ticks = 0;  // Rewind: how far back
};

// A count as the runner takes it: one or more decimal digits and nothing else (no sign, no
// blank), at most 4294967295. False for anything else, leaving `value` as it is.
bool parseCount(const std::string& text, uint32_t& value);

// Parses one line into `events` (nothing for a blank or comment line). On an error returns
// false and sets `error` to a message without the line's position.
bool parseScriptLine(const std::string& line, std::vector<ScriptEvent>& events, std::string& error);
