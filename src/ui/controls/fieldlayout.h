#pragma once

#include "ui/form/twips.h"

#include <QFont>
#include <QRect>
#include <QSize>

namespace controls {

// The one-line fields (the text field and the combo box) share their outer size and the place
// of their text box.

// A field is at least 400 twips wide and always heightTwips high (315 for the text field and
// the combo box).
QSize fieldSize(const form::Twips &tw, int width, double heightTwips = 315);

// The text box of a field of this size: 75 twips in and 60 down (higher for fonts above 8
// points), rightMargin twips short of the field's right edge, and as high as its font needs
// (at least 240 twips) within the border.
QRect fieldTextBox(const form::Twips &tw, const QSize &field, double fontPoints, const QFont &boxFont,
                   double rightMargin);

} // namespace controls
