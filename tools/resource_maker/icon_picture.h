// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's icon (resource 103): a small graph on a grey screen above the letters "Ti 85",
// on a dark calculator body, in three sizes.
#pragma once

#include "tools/resource_maker/canvas.h"
#include "tools/resource_maker/skin_picture.h"

// The 16 colours of the icon, in the order of the standard Windows 16-colour palette.
extern const Rgb iconColours[16];

// 32 x 32 pixels of indices into iconColours, IconTransparent outside the body.
Canvas drawIconPicture();
// The same calculator at 48 x 48 (with a row of keys under the letters) and at 16 x 16 (a
// screen with its curve above two rows of keys, no letters).
Canvas drawLargeIconPicture();
Canvas drawSmallIconPicture();
