#pragma once

#include "ui/controls/markimages.h"
#include "ui/form/stdfont.h"
#include "ui/form/twips.h"
#include "ui/gdi/colour.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace form {
class FormHost;
}

namespace controls {

// What the check box and the option button share: a picture box `p` that shows a mark image,
// a label `lbl` with the caption, and a timer `Timer1` that notices when the pointer has left
// the control. The mark is 195 x 195 twips at the left edge, vertically centred; the label
// starts 240 twips in, vertically centred, as wide as its text. The picture box and the label
// pass their mouse events to the control (pointer(): the label reports its own left and top for
// moves), and a click on either is a click on the control.
//
// Colours are stored as given (system colours untranslated) and translated when applied.
// Property writes tell the form host, when there is one, the stored name. The host is not
// owned and must outlive the control.
class MarkControl : public QWidget
{
    Q_OBJECT
public:
    MarkControl(form::FormHost *host, QWidget *parent);

    QString Caption() const;
    void setCaption(const QString &caption);
    form::FontRef Font() const { return m_font; }
    void setFont(const form::FontRef &font);
    gdi::Colour BackColor() const { return m_backColor; }
    void setBackColor(gdi::Colour c);
    gdi::Colour ForeColor() const { return m_foreColor; }
    void setForeColor(gdi::Colour c);
    bool Enabled() const { return m_enabled; }

    // The parts, for the form and for tests.
    QLabel *p() const { return m_p; }
    QLabel *lbl() const { return m_lbl; }
    QTimer *Timer1() const { return m_timer; }
    int imageIndex() const { return m_imageIndex; }

    // The timer's tick: once the pointer is outside the control, the normal look comes back and
    // the timer stops. Public so that a test can tick without waiting.
    void Timer1_Timer();
    // Whether the pointer (in pixels of the control) lies outside it.
    bool isOutside(const QPoint &pos) const;

signals:
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void KeyPress(short KeyAscii);
    void KeyUp(short KeyCode, short Shift);

protected:
    // The mark image of an index of the control's image array.
    virtual QImage markImage(int index) const = 0;
    // The pointer has left: show the normal look (the check box also raises its event).
    virtual void pointerLeft() = 0;
    // Mouse events on the control or its parts, the position in twips of the control.
    virtual void markMouseDown(int button, int shift, QPointF twips) = 0;
    virtual void markMouseMove(int buttons, int shift, QPointF twips) = 0;
    virtual void markMouseUp(int button, int shift, QPointF twips) = 0;
    virtual void markClick() = 0;
    virtual gdi::Colour disabledLabelColour() const = 0;

    void showImage(int index);
    // The surface's enabled flag and the kept copy (the label colour is refreshed apart).
    void assignEnabled(bool enabled);
    // The label's text colour: ForeColor when enabled, else the disabled colour.
    void refreshLabelColour();
    void layoutParts();
    void changed(const char *storedName);
    form::Twips twips() const;
    QFont ambientFont() const;
    gdi::Colour ambientBackColor() const;
    form::FormHost *host() const { return m_host; }
    // Font, caption and colours as stored, without change notices (the property readers).
    void assignFont(const QFont &font);
    void assignCaption(const QString &caption);
    void assignColours(gdi::Colour back, gdi::Colour fore);
    gdi::Colour labelColour() const { return m_labelColour; }

    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFont();
    void applyBackColor();
    QPointF twipsOf(const QPointF &pixels) const;

    form::FormHost *m_host;
    QLabel *m_p;
    QLabel *m_lbl;
    QTimer *m_timer;
    form::FontRef m_font;
    QMetaObject::Connection m_fontConnection;
    gdi::Colour m_backColor = gdi::SysButtonFace;
    gdi::Colour m_foreColor = gdi::Black;
    gdi::Colour m_labelColour = gdi::Black;
    int m_imageIndex = -1;
    bool m_enabled = true;
    bool m_pressInside = false;
};

} // namespace controls
