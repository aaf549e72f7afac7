# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Turns a binary file into a C++ source defining its bytes:
#   cmake -DINPUT=file.bin -DOUTPUT=file.cpp -DNAME=symbol -DHEADER=path/of/header.h -P embed_binary.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\n"
  "const uint8_t ${NAME}[] = {\n    ${bytes}\n};\nconst std::size_t ${NAME}Size = sizeof ${NAME};\n")
