#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Puts the licence header at the top of every source file of the tree that lacks one:
#   bash tools/add-spdx-headers.sh           adds the missing headers
#   bash tools/add-spdx-headers.sh --check   changes nothing; names each file without one and
#                                            fails when there is any
# The header is two lines in the file kind's own comment syntax, followed by a blank line where
# the kind allows one. It goes after a first line that must stay first (a shebang, an XML
# declaration, a doctype). A file that names its licence in its first lines is left as it is,
# so the script can be run again at any time. Files that take no comment (pictures, fixtures,
# fuzz corpora, the licence itself) and the documentation are covered by REUSE.toml instead;
# kinds the script does not know are left to `reuse lint`, which names them.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 64 ;;
esac

# Written in two pieces, so that the tools that read these tags do not take them for this file's.
tag=SPDX
copyright="$tag-FileCopyrightText: 2026 The Abacore developers"
licence="$tag-License-Identifier: GPL-3.0-or-later"

# The comment syntax of a file: "line PREFIX" (each line behind PREFIX), "block OPEN CLOSE"
# (each line wrapped), or nothing for a file the script leaves alone.
syntaxOf() {
  local path=$1 name=${1##*/}
  case "$name" in
    *.cpp | *.h | *.rc | *.js | *.mjs) echo "line //" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | *.toml | *.desktop | *.h2m | .gitignore | \
      .clang-format | run) echo "line #" ;;
    *.asm | *.inc | *.nsi | *.nsh) echo "line ;" ;;
    *.[1-8]) echo "line .\\\"" ;;
    *.xml | *.xml.in | *.svg | *.manifest | *.html) echo "block <!-- -->" ;;
    *.css) echo "block /* */" ;;
    *) ;;
  esac
  return 0
}

# True when the first line must stay first: a shebang, an XML declaration or an HTML doctype.
keepsFirstLine() {
  local first
  first=$(head -n 1 "$1")
  [[ "$first" == '#!'* || "$first" == '<?xml'* || "${first,,}" == '<!doctype'* ]]
}

# The two header lines in the file's syntax, then a blank line except in a file whose kind
# keeps its comments together with what follows (a manual page takes no blank lines).
headerFor() {
  local path=$1 kind open close
  read -r kind open close <<<"$(syntaxOf "$path")"
  if [ "$kind" = line ]; then
    printf '%s %s\n%s %s\n' "$open" "$copyright" "$open" "$licence"
  else
    printf '%s %s %s\n%s %s %s\n' "$open" "$copyright" "$close" "$open" "$licence" "$close"
  fi
  case "$path" in
    *.[1-8] | *.xml | *.xml.in | *.svg | *.manifest) ;;
    *) echo ;;
  esac
}

missing=()
while IFS= read -r -d '' path; do
  [ -f "$path" ] && [ ! -L "$path" ] || continue
  [ -n "$(syntaxOf "$path")" ] || continue
  if head -n 12 "$path" | grep -q "$tag-License-Identifier:"; then continue; fi
  if [ "$check" -eq 1 ]; then missing+=("$path"); continue; fi
  tmp=$(mktemp "$path.spdx.XXXXXX")
  if [ -s "$path" ] && keepsFirstLine "$path"; then
    { head -n 1 "$path"; headerFor "$path"; tail -n +2 "$path"; } >"$tmp"
  else
    { headerFor "$path"; cat "$path"; } >"$tmp"
  fi
  chmod --reference="$path" "$tmp"
  mv "$tmp" "$path"
  echo "add-spdx-headers: $path"
done < <(git ls-files -z --cached --others --exclude-standard)

if [ "$check" -eq 1 ] && [ ${#missing[@]} -gt 0 ]; then
  echo "add-spdx-headers: these files have no licence header (bash tools/add-spdx-headers.sh adds it):" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
