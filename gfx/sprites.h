#pragma once

#include "gfx/form.h"

namespace varo {

// Makes sheet the sprite sheet, ChrPic, and forgets the rows copied from the one before.
void SetSpriteSheet(Form1& form, Image sheet);

// The classic two-pass mask: AND the mask, then OR the image, from ChrPic onto Display.
void DrawMasked(Form1& form, int x, int y, int w, int h, int imageX, int imageY, int maskX,
                int maskY);
// The mask's opaque pixels turn white: the flash of a hit.
void DrawSilhouette(Form1& form, int x, int y, int w, int h, int maskX, int maskY);
// Every pixel of the playfield takes its complement.
void InvertPlayfield(Form1& form);

} // namespace varo
