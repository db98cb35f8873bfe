/*
 * Sizes a one-line field in pixels from twips through the given Twips conversion, and places its
 * text box, moving the box up for fonts above 8 points.
 */
#include "ui/controls/fieldlayout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace controls {

QSize fieldSize(const form::Twips &tw, int width, double heightTwips)
{
    if (tw.toTwipsX(width) < 400)
        width = tw.pixelsX(400);
    return QSize(width, tw.pixelsY(heightTwips));
}

QRect fieldTextBox(const form::Twips &tw, const QSize &field, double fontPoints, const QFont &boxFont,
                   double rightMargin)
{
    // Top rises 15 twips per whole point above 8: at 10.5 points, trunc(2.5) = 2 gives 30 twips.
    // From 13 points up it goes negative.
    double top = 60;
    if (fontPoints > 8)
        top -= std::trunc(fontPoints - 8) * 15;
    const int boxTop = tw.pixelsY(top);
    const int boxHeight = std::clamp(std::max(tw.pixelsY(240), QFontMetrics(boxFont).height() + 2), 1,
                                     std::max(1, field.height() - 1 - std::max(boxTop, 0)));
    return QRect(tw.pixelsX(75), boxTop, std::max(0, tw.pixelsX(tw.toTwipsX(field.width()) - rightMargin)),
                 boxHeight);
}

} // namespace controls
