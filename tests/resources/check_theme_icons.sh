#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop's icons read by ImageMagick, a PNG reader independent of ours: each PNG is square
# at its size with a transparent corner and an opaque centre, and the SVG is well-formed XML.
#   check_theme_icons.sh CONVERT ICONS-FOLDER
set -euo pipefail
convert=$1 icons=$2
for size in 16 32 48 64 128 256; do
  file=$icons/abacore-$size.png
  half=$((size / 2))
  facts=$("$convert" "$file" -format "%w %h %[fx:p{0,0}.a] %[fx:p{$half,$half}.a]" info:)
  if [ "$facts" != "$size $size 0 1" ]; then
    echo "$file: width, height, corner and centre alpha are '$facts', not '$size $size 0 1'" >&2
    exit 1
  fi
done
xmllint --noout "$icons/abacore.svg"
echo "the icons are well-formed"
