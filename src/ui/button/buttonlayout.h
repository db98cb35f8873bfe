#pragma once

#include <QChar>
#include <QRect>
#include <QString>

#include "ui/button/buttonstatemachine.h"

namespace button {

// The access key of a caption ("&Start" gives 's'), or a null QChar when it has none. A doubled
// ampersand stands for a literal one.
QChar accessKeyOf(const QString &caption);

// Where the picture and the caption of one paint go. Rectangles are left, top, right, bottom
// edges as the drawing services take them (right and bottom exclusive).
struct CaptionLayout {
    int px = 0;
    int py = 0;
    int pw = 0;
    int ph = 0;
    int tx = 0;
    int ty = 0;
    int captionLeft = 0, captionTop = 0, captionRight = 0, captionBottom = 0;
    // Set when this paint produces a new caption focus rectangle (kept for the Soft style).
    bool focusRectUpdated = false;
    int focusLeft = 0, focusTop = 0, focusRight = 0, focusBottom = 0;
};

struct CaptionLayoutInput {
    int w = 0;              // face width
    int h = 0;              // face height
    int surfaceWidth = 0;   // the drawing surface's width and height
    int surfaceHeight = 0;
    bool hasPicture = false;
    int pw = 0;             // picture box
    int ph = 0;
    int tw = 0;             // caption extent
    int th = 0;
    int pictureAlign = 1;
    int captionAlign = 1;
    bool hasAccessKey = false;
    int buttonStyle = 0;
    ButtonState state = ButtonState::Normal;
};

// The picture box for PictureSize: 0 the picture's own size, 1/2/3 16/24/32 pixels square,
// anything else the box of the previous paint.
QSize pictureBoxFor(int pictureSize, QSize natural, QSize previous);

CaptionLayout layoutCaption(const CaptionLayoutInput &in);

} // namespace button
