/*
 * Implements the shared base of the mark controls: it builds the picture box and the caption label
 * as children and places them in twips, scaled through the host. It keeps the stored font and
 * colours applied to the surface and label, and sends every mouse event from the surface or either
 * part to the subclass hooks with positions in twips. A press followed by a left-button release
 * inside the control becomes markClick. Each timer tick checks the pointer, and once it is
 * outside, the timer stops and pointerLeft runs.
 */
#include "ui/controls/markcontrol.h"

#include "ui/form/formhost.h"
#include "ui/form/inputcodes.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace controls {

namespace {

// The mark's side and the label's left offset, in twips; layoutParts turns them into pixels on
// every layout, so a change of scale needs only a new layout.
constexpr int kMarkTwips = 195;
constexpr int kLabelLeftTwips = 240;
// How often the pointer is looked for while it is over the control.
constexpr int kLeaveTimerMs = 50;

// Stored colours may be system colours, so they are translated only here, at the moment they are
// painted.
QColor drawable(gdi::Colour c)
{
    return gdi::toQColor(gdi::DrawableColour(c));
}

// (a - b) rounded, then halved with the fraction dropped.
int centred(double a, double b) { return static_cast<int>(std::nearbyint(a - b)) / 2; }

} // namespace

MarkControl::MarkControl(form::FormHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_p(new QLabel(this))
    , m_lbl(new QLabel(this))
    , m_timer(new QTimer(this))
{
    m_p->setObjectName(QStringLiteral("p"));
    m_p->setScaledContents(true);
    m_lbl->setObjectName(QStringLiteral("lbl"));
    m_lbl->setTextFormat(Qt::PlainText);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kLeaveTimerMs);
    connect(m_timer, &QTimer::timeout, this, &MarkControl::Timer1_Timer);
    // Both parts are filtered so that their mouse events reach eventFilter and become the
    // control's. They are tracked so that moves arrive with no button held.
    for (QLabel *part : {m_p, m_lbl}) {
        part->installEventFilter(this);
        part->setMouseTracking(true);
    }
    setMouseTracking(true);
    setAutoFillBackground(true);
    m_backColor = gdi::SysButtonFace;
    // m_font must exist before applyFont, which dereferences it and connects to it.
    m_font = form::StdFont::create(ambientFont());
    applyFont();
    applyBackColor();
}

QString MarkControl::Caption() const
{
    return m_lbl->text();
}

// Unlike assignCaption, a public write also tells the host that "Caption" changed.
void MarkControl::setCaption(const QString &caption)
{
    assignCaption(caption);
    changed("Caption");
}

void MarkControl::assignCaption(const QString &caption)
{
    m_lbl->setText(caption);
    layoutParts();
}

void MarkControl::setFont(const form::FontRef &font)
{
    // A null font is replaced by one made from the ambient font, so m_font is not null once this
    // line has run.
    m_font = font ? font : form::StdFont::create(ambientFont());
    applyFont();
    changed("Font");
}

void MarkControl::assignFont(const QFont &font)
{
    m_font = form::StdFont::create(font);
    applyFont();
}

void MarkControl::applyFont()
{
    // Cuts the link to the previous font object so that it no longer relays changes here. The new
    // connection re-applies the current font and lays the parts out again on each of its changes.
    disconnect(m_fontConnection);
    m_fontConnection = connect(m_font.data(), &form::StdFont::FontChanged, this, [this](const QString &) {
        QWidget::setFont(m_font->toQFont());
        m_lbl->setFont(m_font->toQFont());
        layoutParts();
    });
    QWidget::setFont(m_font->toQFont());
    m_lbl->setFont(m_font->toQFont());
    layoutParts();
}

void MarkControl::setBackColor(gdi::Colour c)
{
    m_backColor = c;
    changed("BackColor");
    applyBackColor();
}

void MarkControl::setForeColor(gdi::Colour c)
{
    m_foreColor = c;
    changed("ForeColor");
    refreshLabelColour();
}

void MarkControl::assignEnabled(bool enabled)
{
    m_enabled = enabled;
    // The label colour is left alone; refreshLabelColour reads m_enabled, so it is called after
    // this.
    QWidget::setEnabled(enabled);
}

void MarkControl::assignColours(gdi::Colour back, gdi::Colour fore)
{
    m_backColor = back;
    m_foreColor = fore;
    applyBackColor();
}

void MarkControl::applyBackColor()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, drawable(m_backColor));
    setPalette(pal);
}

void MarkControl::refreshLabelColour()
{
    // The result is kept in m_labelColour so that subclasses can read the colour in use through
    // labelColour().
    m_labelColour = m_enabled ? m_foreColor : disabledLabelColour();
    QPalette pal = m_lbl->palette();
    // All three groups get the colour, so the label shows it whether the window is active,
    // inactive or disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, drawable(m_labelColour));
    m_lbl->setPalette(pal);
}

void MarkControl::showImage(int index)
{
    // Repeated requests for the shown index do not rebuild the pixmap, which matters because moves
    // may ask for an image often.
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    m_p->setPixmap(QPixmap::fromImage(markImage(index)));
}

void MarkControl::layoutParts()
{
    const form::Twips tw = twips();
    const double heightTw = tw.toTwipsY(height());
    // For a 315-twip-high control, centred(315, 195) gives 120 / 2 = 60, so the mark's top is 60
    // twips down.
    m_p->setGeometry(0, tw.pixelsY(centred(heightTw, kMarkTwips)), tw.pixelsX(kMarkTwips), tw.pixelsY(kMarkTwips));
    // Sizing the label first gives the height its current text and font need, and the centring
    // below uses that height.
    m_lbl->adjustSize();
    const double labelTw = tw.toTwipsY(m_lbl->height());
    m_lbl->move(tw.pixelsX(kLabelLeftTwips), tw.pixelsY(centred(heightTw, labelTw)));
}

void MarkControl::changed(const char *storedName)
{
    form::notifyPropertyChanged(m_host, *this, storedName);
}

form::Twips MarkControl::twips() const
{
    return form::twipsOf(m_host);
}

QFont MarkControl::ambientFont() const
{
    return form::ambientFontOf(m_host, *this);
}

gdi::Colour MarkControl::ambientBackColor() const
{
    return m_host ? m_host->ambientBackColor() : gdi::SysButtonFace;
}

QPointF MarkControl::twipsOf(const QPointF &pixels) const
{
    const form::Twips tw = twips();
    return {tw.toTwipsX(pixels.x()), tw.toTwipsY(pixels.y())};
}

// A point exactly on the right or bottom edge (x == width) still counts as inside.
bool MarkControl::isOutside(const QPoint &pos) const
{
    // Compared in one unit: pixels of the pointer against the control's size in pixels.
    return pos.x() < 0 || pos.y() < 0 || pos.x() > width() || pos.y() > height();
}

void MarkControl::Timer1_Timer()
{
    // A tick that arrives after the timer stopped does nothing, and neither does one while the
    // pointer is still over the control.
    if (!m_timer->isActive() || !isOutside(mapFromGlobal(QCursor::pos())))
        return;
    m_timer->stop();
    pointerLeft();
}

void MarkControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void MarkControl::mousePressEvent(QMouseEvent *event)
{
    markMouseDown(form::mouseButtonCode(event->button()), form::shiftCode(event->modifiers()),
                  twipsOf(event->position()));
    m_pressInside = true;
}

void MarkControl::mouseMoveEvent(QMouseEvent *event)
{
    markMouseMove(form::mouseButtonCode(event->buttons()), form::shiftCode(event->modifiers()),
                  twipsOf(event->position()));
}

void MarkControl::mouseReleaseEvent(QMouseEvent *event)
{
    markMouseUp(form::mouseButtonCode(event->button()), form::shiftCode(event->modifiers()),
                twipsOf(event->position()));
    // A press inside, dragged out and released at x > width, gives MouseUp but no click; a
    // right-button release never clicks.
    const bool click = m_pressInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressInside = false;
    if (click)
        markClick();
}

bool MarkControl::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other watched objects are left to the base class.
    if (watched != m_p && watched != m_lbl)
        return QWidget::eventFilter(watched, event);
    auto *part = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // A part's press and release are the control's, at the same place.
        auto *me = static_cast<QMouseEvent *>(event);
        const QPointF at = part->mapTo(this, me->position());
        // A double-click is turned into a press, so its second click still pairs with the
        // following release into a click.
        QMouseEvent mapped(event->type() == QEvent::MouseButtonRelease ? QEvent::MouseButtonRelease
                                                                        : QEvent::MouseButtonPress,
                           at, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        if (mapped.type() == QEvent::MouseButtonPress)
            mousePressEvent(&mapped);
        else
            mouseReleaseEvent(&mapped);
        // Returning true keeps the part from handling the event itself.
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The label reports its own corner, the picture box the pointer's place.
        const QPointF at = part == m_lbl ? QPointF(m_lbl->pos()) : part->mapTo(this, me->position());
        markMouseMove(form::mouseButtonCode(me->buttons()), form::shiftCode(me->modifiers()), twipsOf(at));
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace controls
