#!/usr/bin/env bash
# The rooms of the code base: core/ includes only itself, hardware/ the core and itself, link/
# the hardware, the core and itself, debugger/ the core and itself, the portable front end no program folder; Windows headers only in frontend/win32/, POSIX headers
# only in frontend/posix/ (shared by the POSIX programs) and the POSIX programs' folders, none
# in the Windows program; GTK, GLib and cairo only in frontend/gtk/; <filesystem> nowhere in the
# product.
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

portable=$(find core hardware link debugger frontend -name '*.h' -o -name '*.cpp' | grep -v '^frontend/win32/')
platform=$(grep -nE '#\s*include\s*<(windows|winbase|winuser|wingdi|unistd|fcntl|pthread|dirent|sys/[a-z_]+)\.h>' $portable \
           | grep -vE '^frontend/(headless|posix|gtk)/')
if [ -n "$platform" ]; then
  echo "platform headers outside the programs:"; echo "$platform"; failures=$((failures + 1))
fi
toolkit=$(grep -rnE '#\s*include\s*<(gtk|gdk|glib|gio|cairo)[/.-]' --include='*.h' --include='*.cpp' \
          core hardware debugger frontend | grep -v '^frontend/gtk/')
if [ -n "$toolkit" ]; then
  echo "GTK, GLib or cairo headers outside frontend/gtk/:"; echo "$toolkit"; failures=$((failures + 1))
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
frontendBad=$(grep -nE '#\s*include\s*"frontend/(win32|headless|posix|gtk)/' $(find frontend -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp') 2>/dev/null)
if [ -n "$frontendBad" ]; then
  echo "the portable front end includes a program's header:"; echo "$frontendBad"; failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "layering: ok"
