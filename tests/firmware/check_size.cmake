# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DFILE=path -DSIZE=n -P check_size.cmake: fails unless the file holds exactly n bytes.
file(SIZE "${FILE}" actual)
if(NOT actual EQUAL SIZE)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE}: ${actual} bytes, expected ${SIZE}")
endif()
