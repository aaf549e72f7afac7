# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-compiles for 32-bit Windows with MinGW-w64 (i686-w64-mingw32).
# Use: cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(toolPrefix i686-w64-mingw32)
# The program makes its own threads and events with the Win32 API, so the win32 thread model
# (the plain compiler name) is enough; the posix one works as well.
find_program(CMAKE_CXX_COMPILER NAMES ${toolPrefix}-g++ ${toolPrefix}-g++-win32 ${toolPrefix}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${toolPrefix}-gcc ${toolPrefix}-gcc-win32 ${toolPrefix}-gcc-posix)
find_program(CMAKE_RC_COMPILER NAMES ${toolPrefix}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${toolPrefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtimes are linked in by the project (abacore_static_runtime in CMakeLists.txt).
