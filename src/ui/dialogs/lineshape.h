#pragma once

#include "ui/gdi/colour.h"

#include <QWidget>

namespace dialogs {

// A straight line drawn on its container, one pixel wide, from (X1, Y1) to (X2, Y2) in the
// container's pixels; the end point itself is not drawn. The widget covers the line's
// bounding box and takes no mouse input.
class LineShape : public QWidget
{
    Q_OBJECT
public:
    explicit LineShape(QWidget *parent = nullptr);

    // Endpoints in the container's pixels; the widget moves to cover them.
    void setPoints(const QPoint &from, const QPoint &to);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

    gdi::Colour BorderColor() const { return m_colour; }
    void setBorderColor(gdi::Colour colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_from;
    QPoint m_to;
    gdi::Colour m_colour = gdi::Black;
};

} // namespace dialogs
