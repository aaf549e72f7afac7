#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The rooms of the code base: core/ includes only itself, hardware/ the core and itself, link/
# the hardware, the core and itself, debugger/ the core and itself, each room of the portable
# front end the floors (debugger/ among them) and the rooms below it and no program folder, and
# no file includes itself round a circle; Windows
# headers only in frontend/win32/, POSIX headers only in frontend/posix/ (shared by the POSIX
# programs) and the POSIX programs' folders (the web page's among them: emscripten's in-memory
# files), none in the Windows program; GTK, GLib and cairo only in frontend/gtk/, emscripten's
# headers only in frontend/web/; <filesystem> nowhere in the product.
# The second line behind the build: each library links only the rooms below it, so a test or a
# program that links a room has nothing above it, and a call upward fails to link there (the
# hardware tests link no front end, say). The includes, which all start at the project root,
# are checked here.
set -u
root=${1:?project root}
cd "$root" || exit 2
failures=0

check() {  # check FOLDER ALLOWED-PREFIX-REGEX DESCRIPTION
  local folder=$1 allowed=$2 description=$3
  local bad
  bad=$(grep -rnE '^\s*#\s*include\s*"' --include='*.h' --include='*.cpp' "$folder" 2>/dev/null |
        grep -vE "#\s*include\s*\"($allowed)" )
  if [ -n "$bad" ]; then
    echo "$description:"; echo "$bad"; failures=$((failures + 1))
  fi
}

check core 'core/' "core/ may include only core/"
check hardware 'core/|hardware/' "hardware/ may include only core/ and hardware/"
check link 'core/|hardware/|link/' "link/ may include only core/, hardware/ and link/"
check debugger 'core/|debugger/' "debugger/ may include only core/ and debugger/"

# The portable front end's rooms from the bottom up, as frontend/CMakeLists.txt lists them: each
# may include the floors below the front end and the rooms before it; every folder of frontend/
# is a room or a program, and no source lies in frontend/ itself.
rooms=(host text startup input skin session debugging capture link)
programs=(posix headless gtk win32 web)
allowed='core/|hardware/|link/|debugger/|resources/'
for room in "${rooms[@]}"; do
  allowed+="|frontend/$room/"
  check "frontend/$room" "$allowed" "frontend/$room/ may include only the floors and the rooms below it"
done
for folder in frontend/*/; do
  name=$(basename "$folder")
  if [[ ! " ${rooms[*]} ${programs[*]} " =~ " $name " ]]; then
    echo "frontend/$name/ is neither a room nor a program (tests/layering/check_includes.sh)"
    failures=$((failures + 1))
  fi
done
loose=$(find frontend -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp')
if [ -n "$loose" ]; then
  echo "sources outside the front end's rooms:"; echo "$loose"; failures=$((failures + 1))
fi

# No circle among the product's files (a header and its source count as one).
circles=$(python3 - <<'PYTHON'
import glob, re
includes = {}
for path in sorted(glob.glob("core/**/*", recursive=True) + glob.glob("hardware/**/*", recursive=True)
                   + glob.glob("link/**/*", recursive=True) + glob.glob("debugger/**/*", recursive=True)
                   + glob.glob("frontend/**/*", recursive=True)):
    if not path.endswith((".h", ".cpp")):
        continue
    unit = path.rsplit(".", 1)[0]
    with open(path) as source:
        for line in source:
            match = re.match(r'\s*#\s*include\s*"([^"]+)\.h"', line)
            if match and match.group(1) != unit:
                includes.setdefault(unit, set()).add(match.group(1))
state = {}
def visit(unit, path):
    state[unit] = "open"
    path.append(unit)
    for other in sorted(includes.get(unit, ())):
        if state.get(other) == "open":
            print(" -> ".join(path[path.index(other):] + [other]))
        elif other not in state:
            visit(other, path)
    path.pop()
    state[unit] = "done"
for unit in sorted(includes):
    if unit not in state:
        visit(unit, [])
PYTHON
)
if [ -n "$circles" ]; then
  echo "circles in the include graph:"; echo "$circles"; failures=$((failures + 1))
fi

portable=$(find core hardware link debugger frontend -name '*.h' -o -name '*.cpp' | grep -v '^frontend/win32/')
platform=$(grep -nE '#\s*include\s*<(windows|winbase|winuser|wingdi|unistd|fcntl|pthread|dirent|sys/[a-z_]+)\.h>' $portable \
           | grep -vE '^frontend/(headless|posix|gtk|web)/')
if [ -n "$platform" ]; then
  echo "platform headers outside the programs:"; echo "$platform"; failures=$((failures + 1))
fi
toolkit=$(grep -rnE '#\s*include\s*<(gtk|gdk|glib|gio|cairo)[/.-]' --include='*.h' --include='*.cpp' \
          core hardware debugger frontend | grep -v '^frontend/gtk/')
if [ -n "$toolkit" ]; then
  echo "GTK, GLib or cairo headers outside frontend/gtk/:"; echo "$toolkit"; failures=$((failures + 1))
fi
emscripten=$(grep -rnE '#\s*include\s*<emscripten[/.]' --include='*.h' --include='*.cpp' \
            core hardware link frontend | grep -v '^frontend/web/')
if [ -n "$emscripten" ]; then
  echo "emscripten headers outside frontend/web/:"; echo "$emscripten"; failures=$((failures + 1))
fi
win32Posix=$(grep -rnE '#\s*include\s*(<(unistd|fcntl|pthread|dirent|sys/[a-z_]+)\.h>|"frontend/(posix|headless)/)' \
             --include='*.h' --include='*.cpp' frontend/win32 2>/dev/null)
if [ -n "$win32Posix" ]; then
  echo "the Windows program includes POSIX headers:"; echo "$win32Posix"; failures=$((failures + 1))
fi
filesystem=$(grep -rnE '#\s*include\s*<filesystem>' --include='*.h' --include='*.cpp' core hardware link debugger frontend)
if [ -n "$filesystem" ]; then
  echo "<filesystem> in the product (the platform's file calls go through hardware/file_host.h):"
  echo "$filesystem"; failures=$((failures + 1))
fi
frontendBad=$(grep -nE '#\s*include\s*"frontend/(win32|headless|posix|gtk|web)/' $(find frontend -name '*.h' -o -name '*.cpp' | grep -vE '^frontend/(win32|headless|posix|gtk|web)/') 2>/dev/null)
if [ -n "$frontendBad" ]; then
  echo "the portable front end includes a program's header:"; echo "$frontendBad"; failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "layering: ok"
