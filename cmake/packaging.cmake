# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package of the native program and the headless runner, made by CPack from the
# install rules (data/CMakeLists.txt):
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
# gives abacore_<version>-1_<arch>.deb. Its dependencies are computed by dpkg-shlibdeps; the
# copyright file and the changelog are Debian's own, in /usr/share/doc/abacore.
include(GNUInstallDirs)

set(debianDoc ${CMAKE_INSTALL_DATAROOTDIR}/doc/abacore)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${debianDoc})
# The Debian changelog of the package, compressed as Debian keeps it: the version and the
# release's date (CHANGELOG.md tells what it brings).
set(debianChangelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
file(WRITE ${debianChangelog}
  "abacore (${PROJECT_VERSION}-1) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}: see CHANGELOG.md in the source.\n\n"
  " -- The Abacore developers <developers@abacore.invalid>  Thu, 31 Dec 2026 00:00:00 +0000\n")
find_program(ABACORE_GZIP gzip)
if(ABACORE_GZIP)
  execute_process(COMMAND ${ABACORE_GZIP} -9 -n -f -k ${debianChangelog})
  install(FILES ${debianChangelog}.gz DESTINATION ${debianDoc})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME abacore)
set(CPACK_PACKAGE_VENDOR "The Abacore developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "emulator of the TI-85 graphing calculator")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Abacore developers <developers@abacore.invalid>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the summary above; CPack indents these lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Abacore runs the TI-85's own firmware (a ROM image of version 10.0 that
you supply) on an emulated Z80 with the calculator's memory, keypad,
display and link port around it, in a GTK 4 window: abacore. Calculator
files are sent to it and received from it through the link cable, and
its screen is saved as a picture or recorded as an animated GIF.

abacore-headless runs the same calculator without a window, from a
script of key presses, and writes the screen as a picture. A small demo
firmware of Abacore's own comes with both.")
include(CPack)
