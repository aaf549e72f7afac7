// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Calculator files on the cable: sending files and receiving into a folder, on top of
// link/link_transfer.h (whose pollLink, linkProgress, cancelLink and takeLinkReport go on
// serving). Window thread only.
//
// Received variables are written one file each into the folder: named after the variable with
// the extension of its type (".85g" for an unknown type, "backup.85b" for a backup), never
// over an existing file (NAME-2.85p, NAME-3.85p, ... instead), written whole and synced under
// a temporary name beside it (created exclusively) and then renamed, so no file is ever left
// half written. (Between the last look at the name and the rename another program could take
// it; the file calls have no rename that refuses to replace.)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/calculator_files.h"

// The files go through the program's file calls (hardware/file_host.h), which it installs at
// its start.

// Reads a calculator file. False with `reason` naming the file and what is wrong with it.
bool readCalculatorFile(const std::string& name, CalculatorFile& file, std::string& reason);

// Arms one transfer of every variable of the files, in order (a group's variables one after
// the other). A file that cannot be read or is no valid calculator file is left out whole and
// reported (takeLinkReport). True when a transfer was armed.
bool armSendFiles(const std::vector<std::string>& names);

// Arms receiving into `folder` until the calculator's EOT; each variable received whole is
// written there and reported with its file name.
bool armReceiveInto(const std::string& folder);

// A received variable that cannot be written (its folder removed or full since the receive was
// armed: the calculator has sent it all the same) is kept in memory, oldest first, until it is
// written or discarded; its report says so.
size_t unwrittenCount();
std::vector<std::string> unwrittenNames();  // printableName of each
// The folder the last of them was meant for.
const std::string& unwrittenFolder();
// Writes the kept variables into `folder` (the same again, or another), each reported
// (takeLinkReport) as a receive reports it; those that fail again stay kept. Returns how many
// were written.
size_t writeUnwrittenInto(const std::string& folder);
// Drops them, at the user's word.
void discardUnwritten();

// The file a received variable goes to in `folder`: the first free name of NAME.ext, NAME-2.ext,
// ... Characters a file name cannot carry become "_", and a name that Windows keeps for a device
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9, in any case) takes a "_" after it: CON_.85p.
std::string receivedFileName(const std::string& folder, const LinkVariable& variable);

// Writes one received variable into `folder`. True with the file's name in `written`; false
// with the reason.
bool writeReceivedVariable(const std::string& folder, const LinkVariable& variable,
                           std::string& written, std::string& reason);

// The comment of the files written for received variables.
inline constexpr char receivedFileComment[] = "Received by Abacore";
