#pragma once

#include "ui/button/buttonstatemachine.h"
#include "ui/gdi/canvas.h"

namespace button {

// The capsule of the Pill style, one fixed skin per state: a face fill, 18 x 12 corner boxes
// set pixel by pixel, side columns from y = 11 and top and bottom bands from x = 17, drawn in
// that order so that later steps cover earlier ones where they meet.
class PillSkin
{
public:
    static void draw(gdi::Canvas &canvas, int w, int h, ButtonState state);

    // Face colours of the three skins (Normal, Hot, Pressed).
    static gdi::Colour faceColour(ButtonState state);
};

} // namespace button
