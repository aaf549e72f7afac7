#!/usr/bin/env bash
# The rooms of the code base: core/ includes only itself, hardware/ the core and itself, link/
# the hardware, the core and itself, the portable front end no program folder; no platform
# header outside frontend/win32/.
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

portable=$(find core hardware link frontend -name '*.h' -o -name '*.cpp' | grep -v '^frontend/win32/')
platform=$(grep -nE '#\s*include\s*<(windows|winbase|winuser|wingdi|unistd|pthread|sys/[a-z_]+)\.h>' $portable \
           | grep -v '^frontend/headless/')
if [ -n "$platform" ]; then
  echo "platform headers outside the programs:"; echo "$platform"; failures=$((failures + 1))
fi
frontendBad=$(grep -nE '#\s*include\s*"frontend/(win32|headless)/' $(find frontend -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp') 2>/dev/null)
if [ -n "$frontendBad" ]; then
  echo "the portable front end includes a program's header:"; echo "$frontendBad"; failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "layering: ok"
