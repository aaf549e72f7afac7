// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The POSIX file calls of the machine files, for the programs and the tests on Linux and the
// other POSIX systems. A program installs them before it touches a file:
//
//   installFileHost(posixFileHost());

#include "hardware/file_host.h"

FileHost posixFileHost();
