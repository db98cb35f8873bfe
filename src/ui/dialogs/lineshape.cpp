/*
 * Draws a one-pixel line between two container points on a widget sized to the points' bounding
 * box. setPoints stores the endpoints, moves the widget over them and repaints. paintEvent shifts
 * the endpoints into local coordinates and plots the segment point by point.
 */
#include "ui/dialogs/lineshape.h"

#include <QPainter>

namespace dialogs {

LineShape::LineShape(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineShape::setPoints(const QPoint &from, const QPoint &to)
{
    m_from = from;
    m_to = to;
    const QRect box = QRect(from, to).normalized();
    setGeometry(box.x(), box.y(), box.width() + 1, box.height() + 1);
    update();
}

void LineShape::setBorderColor(gdi::Colour colour)
{
    m_colour = colour;
    update();
}

void LineShape::paintEvent(QPaintEvent *)
{
    const gdi::Colour c = gdi::TranslateColor(m_colour);
    QPainter painter(this);
    painter.setPen(gdi::toQColor(c));
    // The endpoints are kept in container pixels, so subtracting the widget's position gives local
    // coordinates.
    const QPoint a = m_from - pos();
    const QPoint b = m_to - pos();
    if (a == b)
        return;
    // Every pixel of the segment except its end point.
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 0; i < steps; ++i) {
        // Integer division truncates, so a=(0,0), b=(4,2) gives steps 4 and points (0,0), (1,0),
        // (2,1), (3,1); (4,2) is never reached.
        const int x = a.x() + (b.x() - a.x()) * i / steps;
        const int y = a.y() + (b.y() - a.y()) * i / steps;
        painter.drawPoint(x, y);
    }
}

} // namespace dialogs
