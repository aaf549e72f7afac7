# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# embedFile(OUTPUT HEADER SYMBOL NAME INPUT FILE [DEPENDS ...]) writes, at build time, a header
# that holds the bytes of FILE as
#     inline constexpr unsigned char NAME[] = {...};
# and writes it again whenever FILE changes. List HEADER among a target's sources so that it
# is made before they compile, and put its folder on the target's include path. When FILE is
# made by a custom command of another folder, also make the target depend on that command's
# target.
#
# The same file run as a script (cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P embed_file.cmake)
# does the writing.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  if(size EQUAL 0)
    message(FATAL_ERROR "${INPUT} is empty or cannot be read")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  get_filename_component(name "${INPUT}" NAME)
  file(WRITE "${OUTPUT}.new"
    "#pragma once\n"
    "// Generated from ${name} by cmake/embed_file.cmake: do not edit.\n"
    "#include <cstddef>\n\n"
    "inline constexpr unsigned char ${SYMBOL}[${size}] = {\n    ${bytes}\n};\n"
    "inline constexpr std::size_t ${SYMBOL}Size = ${size};\n")
  file(RENAME "${OUTPUT}.new" "${OUTPUT}")
  return()
endif()

set(embedFileScript ${CMAKE_CURRENT_LIST_FILE})

function(embedFile)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;SYMBOL;INPUT" "DEPENDS")
  if(NOT arg_OUTPUT OR NOT arg_SYMBOL OR NOT arg_INPUT)
    message(FATAL_ERROR "embedFile needs OUTPUT, SYMBOL and INPUT")
  endif()
  get_filename_component(name "${arg_INPUT}" NAME)
  add_custom_command(
    OUTPUT ${arg_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${arg_INPUT} -DOUTPUT=${arg_OUTPUT} -DSYMBOL=${arg_SYMBOL}
            -P ${embedFileScript}
    DEPENDS ${arg_INPUT} ${embedFileScript} ${arg_DEPENDS}
    COMMENT "Embedding ${name} as ${arg_SYMBOL}"
    VERBATIM)
endfunction()
