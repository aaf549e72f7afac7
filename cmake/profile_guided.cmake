# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# GCC's profile-guided optimisation for a release build, as tools/build-pgo.sh drives it:
#   -DABACORE_PROFILE=generate  the programs record where they spend their time into
#                               ABACORE_PROFILE_DIR when they run (the benchmark's workload);
#   -DABACORE_PROFILE=use       the same build folder built again from that record.
# Empty (the default): no profile. Like the sanitizers, it is the whole build's.
set(ABACORE_PROFILE "" CACHE STRING "Profile-guided optimisation: generate, use, or empty")
set(ABACORE_PROFILE_DIR "${CMAKE_BINARY_DIR}/profile" CACHE PATH "Where the profile is kept")
if(ABACORE_PROFILE STREQUAL "generate")
  add_compile_options(-fprofile-generate -fprofile-update=single "-fprofile-dir=${ABACORE_PROFILE_DIR}")
  add_link_options(-fprofile-generate)
elseif(ABACORE_PROFILE STREQUAL "use")
  # Code the workload never ran keeps its ordinary optimisation; files without a record are
  # built as without a profile.
  add_compile_options(-fprofile-use -fprofile-partial-training "-fprofile-dir=${ABACORE_PROFILE_DIR}"
                      -Wno-missing-profile)
elseif(NOT ABACORE_PROFILE STREQUAL "")
  message(FATAL_ERROR "ABACORE_PROFILE is generate, use or empty, not ${ABACORE_PROFILE}")
endif()
