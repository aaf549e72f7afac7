#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The GTK skin read by ImageMagick (libpng): below the display area it is the Windows skin
# (also read by ImageMagick) shifted right by 32 columns, with face grey in the 32 columns on
# either side.
#   compare_key_areas.sh CONVERT RESOURCES-FOLDER WORK-FOLDER
set -euo pipefail
convert=$1 resources=$2 work=$3
mkdir -p "$work"
rgb() {  # rgb FILE GEOMETRY OUT: the pixels of FILE's crop as 8-bit RGB
  "$convert" "$resources/$1" -crop "$2" +repage -depth 8 "rgb:$work/$3"
}
rgb skin.bmp 231x322+0+141 windows-keys.rgb
rgb skin-gtk.png 231x322+32+141 gtk-keys.rgb
if ! cmp -s "$work/windows-keys.rgb" "$work/gtk-keys.rgb"; then
  echo "the GTK skin's key area differs from the Windows skin's shifted by 32 columns"; exit 1
fi
for geometry in 32x322+0+141 32x322+263+141; do
  rgb skin-gtk.png "$geometry" side.rgb
  colours=$(od -An -v -tx1 -w3 "$work/side.rgb" | sort -u)
  if [ "$colours" != " c0 c0 c0" ]; then
    echo "the GTK skin's columns $geometry hold colours other than face grey:"; echo "$colours"; exit 1
  fi
done
[ "$(stat -c %s "$work/gtk-keys.rgb")" -eq $((231 * 322 * 3)) ] || { echo "short read"; exit 1; }
echo "key areas: equal"
