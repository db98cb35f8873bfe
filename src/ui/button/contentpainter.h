#pragma once

#include "ui/button/buttonlayout.h"
#include "ui/button/buttonstatemachine.h"
#include "ui/gdi/canvas.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace button {

// The kinds of picture a button shows. An icon is drawn scaled to the picture box with its
// transparent parts kept; a bitmap is copied unscaled (its top-left corner fills the box).
enum class PictureType { None, Bitmap, Icon };

// A QImage's picture kind: the text key "PictureType" ("Icon" or "Bitmap") when set, else an
// icon when the image has an alpha channel and a bitmap when not; a null image is none.
PictureType pictureTypeOf(const QImage &image);
// The image marked as an icon or as a bitmap (the mark survives a PNG round trip).
QImage asIcon(QImage image);
QImage asBitmap(QImage image);

// The grey disabled picture: every colour pixel becomes (b + g + r) / 3; an icon's transparent
// parts keep what is under them, a bitmap is drawn opaque. Stretched from the picture's size
// to the box.
void drawGreyPicture(gdi::Canvas &canvas, int px, int py, int pw, int ph, const QImage &picture, PictureType type);

struct ContentInput {
    int w = 0;
    int h = 0;
    int style = 0;
    ButtonState state = ButtonState::Normal;
    bool enabled = true;
    bool checkBoxMode = false;
    bool value = false;
    QImage picture;
    QImage pictureHover;
    int pictureSize = 0;
    int pictureAlign = 1;
    int captionAlign = 1;
    bool useMaskColor = false;
    gdi::Colour maskColor = 0;   // stored form
    gdi::Colour foreColor = 0;   // stored form
    QString caption;
    QFont font;
};

// Lays out and draws the picture and the caption over a painted face.
class ContentPainter
{
public:
    // pictureBox: the picture box of the previous paint, updated here.
    ContentPainter(gdi::Canvas &canvas, QSize &pictureBox);

    // Returns the layout used (with the caption focus rectangle when this paint made one).
    CaptionLayout paint(const ContentInput &in);

private:
    void drawPicture(const ContentInput &in, const CaptionLayout &l);

    gdi::Canvas &m_canvas;
    QSize &m_pictureBox;
};

} // namespace button
