/*
 * Draws a button's picture and caption over its painted face. Images are classified as icon or
 * bitmap by a "PictureType" text mark, or by their alpha channel when unmarked; asIcon and
 * asBitmap set that mark. ContentPainter::paint updates the picture box it shares with its owner,
 * computes the layout with layoutCaption, draws the picture (normal, hover or greyed), then draws
 * the caption into the laid-out rectangle.
 */
#include "ui/button/contentpainter.h"

#include "ui/gdi/colour.h"

namespace button {

namespace {
const QString kTypeKey = QStringLiteral("PictureType");
}

PictureType pictureTypeOf(const QImage &image)
{
    // The mark wins over the alpha channel: an image with alpha that is marked "Bitmap" counts as
    // a bitmap.
    if (image.isNull())
        return PictureType::None;
    const QString mark = image.text(kTypeKey);
    if (mark == QLatin1String("Icon"))
        return PictureType::Icon;
    if (mark == QLatin1String("Bitmap"))
        return PictureType::Bitmap;
    return image.hasAlphaChannel() ? PictureType::Icon : PictureType::Bitmap;
}

QImage asIcon(QImage image)
{
    if (!image.isNull()) {
        // The alpha channel makes the unmarked fallback give Icon too.
        if (!image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_ARGB32);
        image.setText(kTypeKey, QStringLiteral("Icon"));
    }
    return image;
}

QImage asBitmap(QImage image)
{
    if (!image.isNull())
        image.setText(kTypeKey, QStringLiteral("Bitmap"));
    return image;
}

void drawGreyPicture(gdi::Canvas &canvas, int px, int py, int pw, int ph, const QImage &picture, PictureType type)
{
    if (picture.isNull() || type == PictureType::None)
        return;
    // ARGB32 lets each scan line be read as QRgb values whatever the source format.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width(), sh = src.height();
    // The icon's colour bitmap is black where its mask is set; a bitmap has an all-black mask.
    QImage grey(sw, sh, QImage::Format_RGB32);
    QImage mask(sw, sh, QImage::Format_RGB32);
    mask.fill(Qt::black);
    for (int y = 0; y < sh; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *g = reinterpret_cast<QRgb *>(grey.scanLine(y));
        auto *m = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < sw; ++x) {
            const QRgb p = in[x];
            // Only icons have transparent pixels, at alpha below 128: alpha 127 is transparent,
            // 128 is drawn grey. A grey pixel from (r 90, g 60, b 30) gets value 60.
            const bool transparent = type == PictureType::Icon && qAlpha(p) < 128;
            if (transparent) {
                g[x] = qRgb(0, 0, 0);
                m[x] = qRgb(255, 255, 255);
            } else {
                const int v = (qBlue(p) + qGreen(p) + qRed(p)) / 3;
                g[x] = qRgb(v, v, v);
            }
        }
    }
    // The order matters: ANDing the mask keeps the destination under white and blacks out the
    // rest, then ORing the grey image fills the black with grey while its black transparent pixels
    // leave the destination as it was. Both calls stretch the sw by sh source onto the pw by ph
    // box.
    canvas.drawImage(px, py, pw, ph, mask, 0, 0, sw, sh, gdi::RasterOp::SrcAnd);
    canvas.drawImage(px, py, pw, ph, grey, 0, 0, sw, sh, gdi::RasterOp::SrcPaint);
}

ContentPainter::ContentPainter(gdi::Canvas &canvas, QSize &pictureBox)
    : m_canvas(canvas), m_pictureBox(pictureBox)
{
}

CaptionLayout ContentPainter::paint(const ContentInput &in)
{
    const PictureType type = pictureTypeOf(in.picture);
    const QSize natural = in.picture.isNull() ? QSize(0, 0) : in.picture.size();
    // The previous box is passed in and the result is written back through the shared reference.
    m_pictureBox = pictureBoxFor(in.pictureSize, natural, m_pictureBox);

    CaptionLayoutInput li;
    li.w = in.w;
    li.h = in.h;
    li.surfaceWidth = m_canvas.width();
    li.surfaceHeight = m_canvas.height();
    li.hasPicture = type != PictureType::None;
    li.pw = m_pictureBox.width();
    li.ph = m_pictureBox.height();
    li.tw = gdi::Canvas::textWidth(in.font, in.caption);
    li.th = gdi::Canvas::textHeight(in.font);
    li.pictureAlign = in.pictureAlign;
    li.captionAlign = in.captionAlign;
    li.hasAccessKey = !accessKeyOf(in.caption).isNull();
    li.buttonStyle = in.style;
    li.state = in.state;
    const CaptionLayout l = layoutCaption(li);

    drawPicture(in, l);

    // Disabled captions use the system grey text colour; both colours are translated from their
    // stored form.
    const gdi::Colour text = gdi::TranslateColor(in.enabled ? in.foreColor : gdi::SysGrayText);
    m_canvas.drawText(in.caption, {l.captionLeft, l.captionTop, l.captionRight, l.captionBottom},
                      gdi::DtSingleLine, text, in.font);
    return l;
}

void ContentPainter::drawPicture(const ContentInput &in, const CaptionLayout &l)
{
    const PictureType type = pictureTypeOf(in.picture);
    if (type == PictureType::None)
        return;
    const int px = l.px, py = l.py, pw = l.pw, ph = l.ph;
    if (!in.enabled) {
        drawGreyPicture(m_canvas, px, py, pw, ph, in.picture, type);
        return;
    }
    // The hover picture serves only when it is of the same kind as the picture.
    const QImage &hoverOrNormal =
        pictureTypeOf(in.pictureHover) == type ? in.pictureHover : in.picture;
    // The hover picture is used in the Hot and Pressed states.
    const QImage &shown = in.state == ButtonState::Normal ? in.picture : hoverOrNormal;
    const bool again = in.checkBoxMode && in.value;

    if (type == PictureType::Icon) {
        m_canvas.drawIcon(px, py, pw, ph, shown);
        // A checked check-box icon is drawn a second time, with the hover picture on top of the
        // shown one.
        if (again)
            m_canvas.drawIcon(px, py, pw, ph, hoverOrNormal);
        return;
    }
    const QImage &bitmap = again ? hoverOrNormal : shown;
    if (in.useMaskColor)
        m_canvas.transparentBlt(px, py, pw, ph, bitmap, 0, 0, pw, ph, gdi::TranslateColor(in.maskColor));
    else
        m_canvas.drawImage(px, py, pw, ph, bitmap, 0, 0, pw, ph);
}

} // namespace button
