#include "ui/dialogs/framebox.h"

#include "ui/gdi/colour.h"

#include <QPainter>

namespace dialogs {

namespace {
QColor systemQColor(int index)
{
    return gdi::toQColor(gdi::TranslateColor(gdi::systemColour(index)));
}
} // namespace

FrameBox::FrameBox(QWidget *parent) : QGroupBox(parent)
{
}

int FrameBox::borderTop() const
{
    return fontMetrics().height() / 2;
}

void FrameBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor shadow = systemQColor(gdi::ColorBtnShadow);
    const QColor light = systemQColor(gdi::ColorBtnHighlight);
    const int top = borderTop();
    const int right = width() - 1;
    const int bottom = height() - 1;

    const QString caption = title();
    const QFontMetrics fm = fontMetrics();
    // The caption interrupts the top edge, with a pixel of air on either side; the frame keeps
    // its container's ground there, so the gap is left undrawn rather than filled.
    const int gapFrom = caption.isEmpty() ? right : kCaptionLeft - 2;
    const int gapTo = caption.isEmpty() ? right : kCaptionLeft + fm.horizontalAdvance(caption) + 1;
    auto topEdge = [&](int y, int from, int to) {
        if (from < gapFrom)
            painter.drawLine(from, y, std::min(to, gapFrom - 1), y);
        if (to > gapTo)
            painter.drawLine(std::max(from, gapTo + 1), y, to, y);
    };

    // Etched: a shadow line with a light line just inside it; the light one closes the box.
    painter.setPen(shadow);
    topEdge(top, 0, right - 1);
    painter.drawLine(0, top, 0, bottom - 1);
    painter.drawLine(0, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, top, right - 1, bottom - 1);
    painter.setPen(light);
    topEdge(top + 1, 1, right - 2);
    painter.drawLine(1, top + 1, 1, bottom - 2);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, top, right, bottom);

    if (caption.isEmpty())
        return;
    painter.setPen(systemQColor(isEnabled() ? gdi::ColorBtnText : gdi::ColorGrayText));
    painter.drawText(QRect(kCaptionLeft, 0, std::max(0, width() - kCaptionLeft), fm.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}

} // namespace dialogs
