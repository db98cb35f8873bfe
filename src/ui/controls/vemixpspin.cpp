/*
 * Adds an up and a down arrow label to the xpText number field and drives them by hand. An event
 * filter on each arrow swaps its image index between normal, hover, pressed and disabled looks,
 * and a left-button release inside an arrow runs ImgUp_Click or ImgDown_Click, which step Value by
 * LargeChange. The base calls partsLaidOut and enabledChanged back, so both return early until the
 * constructor has made the arrows and then calls them itself. Max and Min are stored after the
 * base's properties.
 */
#include "ui/controls/vemixpspin.h"

#include "ui/controls/markimages.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"
#include "ui/form/propertybag.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace controls {

namespace {
// Twips, converted to pixels in partsLaidOut; the down arrow starts where the up arrow ends (15 +
// 150 = 165).
constexpr double kHeightTwips = 330;
constexpr double kTextRightMargin = 345;
constexpr double kArrowRight = 255; // arrows stand this far left of the right edge
constexpr double kArrowWidth = 240;
constexpr double kArrowHeight = 150;
constexpr double kUpTop = 15;
constexpr double kDownTop = kUpTop + kArrowHeight;
} // namespace

const form::StoredProperties &VemiXPSpin::storedProperties()
{
    // Text is the one entry whose two values differ: a missing Text reads as Text1, while a newly
    // placed control shows 0.
    static const form::StoredProperties table = {
        {"Enabled", true, true},
        {"Locked", false, false},
        {"Text", QStringLiteral("Text1"), QStringLiteral("0")},
        {"Max", 32000, 32000},
        {"Min", -32000, -32000},
        {"Decimal", 0, 0},
        {"LargeChange", 1.0, 1.0},
        {"Value", 0.0, 0.0},
        {"Font", QVariant(), QVariant()},
    };
    return table;
}

VemiXPSpin::VemiXPSpin(form::FormHost *host, QWidget *parent)
    : xpText(host, parent, kHeightTwips, kTextRightMargin)
    , m_up(new QLabel(this))
    , m_down(new QLabel(this))
{
    m_up->setObjectName(QStringLiteral("ImgUp"));
    m_down->setObjectName(QStringLiteral("ImgDown"));
    // Each arrow is handled by this control's eventFilter. Mouse tracking delivers moves with no
    // button held, and those moves drive the hover look.
    for (QLabel *arrow : {m_up, m_down}) {
        arrow->setScaledContents(true);
        arrow->setMouseTracking(true);
        arrow->installEventFilter(this);
    }
    TxtSpin()->setMouseTracking(true);
    setMouseTracking(true);
    // Both image indices start at -1, so this first call always sets both pixmaps.
    enabledChanged();
    partsLaidOut();
}

void VemiXPSpin::registerType(form::ControlFactory &factory)
{
    factory.registerControl<VemiXPSpin>(QStringLiteral("VemiXPSpin"));
}

void VemiXPSpin::setMax(int value)
{
    m_max = value;
    changed("Max");
}

void VemiXPSpin::setMin(int value)
{
    m_min = value;
    changed("Min");
}

// Only an arrow whose index changes gets a new pixmap, so repeated hover moves rebuild nothing.
void VemiXPSpin::showArrows(int up, int down)
{
    if (up != m_upImage) {
        m_upImage = up;
        m_up->setPixmap(QPixmap::fromImage(spinArrowImage(up)));
    }
    if (down != m_downImage) {
        m_downImage = down;
        m_down->setPixmap(QPixmap::fromImage(spinArrowImage(down)));
    }
}

void VemiXPSpin::restoreNormal()
{
    // A disabled control keeps its disabled arrows; pointer moves must not bring back the normal
    // look.
    if (!Enabled())
        return;
    if (m_upImage != UpNormal || m_downImage != DownNormal)
        showArrows(UpNormal, DownNormal);
}

void VemiXPSpin::partsLaidOut()
{
    if (!m_up || !m_down)
        return; // the base lays out before the arrows exist
    const form::Twips tw = form::twipsOf(host());
    // Example: a control 1200 twips wide puts both arrows at 1200 - 255 = 945 twips from its left
    // edge.
    const int left = tw.pixelsX(tw.toTwipsX(width()) - kArrowRight);
    m_up->setGeometry(left, tw.pixelsY(kUpTop), tw.pixelsX(kArrowWidth), tw.pixelsY(kArrowHeight));
    m_down->setGeometry(left, tw.pixelsY(kDownTop), tw.pixelsX(kArrowWidth), tw.pixelsY(kArrowHeight));
}

void VemiXPSpin::enabledChanged()
{
    if (!m_up || !m_down)
        return;
    if (Enabled())
        showArrows(UpNormal, DownNormal);
    else
        showArrows(UpDisabled, DownDisabled);
}

void VemiXPSpin::ImgUp_Click()
{
    // Only the up arrow moves focus to the text box; the down arrow leaves focus where it is.
    TxtSpin()->setFocus(Qt::MouseFocusReason);
    // The bound is checked before the step: with Max 10, Value 9.5 and LargeChange 1, Value
    // becomes 10.5.
    if (Value() < m_max)
        setValue(Value() + LargeChange());
}

void VemiXPSpin::ImgDown_Click()
{
    if (Value() > m_min)
        setValue(Value() - LargeChange());
}

bool VemiXPSpin::eventFilter(QObject *watched, QEvent *event)
{
    const bool up = watched == m_up, down = watched == m_down;
    if (up || down) {
        auto *arrow = static_cast<QLabel *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The pressed arrow shows its pressed look and the other arrow keeps its current
            // index. The event is consumed either way, so the label never sees it.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && Enabled())
                showArrows(up ? UpPressed : m_upImage, down ? DownPressed : m_downImage);
            return true;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::LeftButton || !Enabled())
                return true;
            // Releasing outside the arrow cancels the click: both arrows go back to normal and
            // nothing steps.
            const bool inside = arrow->rect().contains(me->position().toPoint());
            showArrows(up ? (inside ? UpHover : UpNormal) : UpNormal, down ? (inside ? DownHover : DownNormal) : DownNormal);
            if (inside)
                up ? ImgUp_Click() : ImgDown_Click();
            return true;
        }
        case QEvent::MouseMove:
            // Hover shows only with the left button up, so dragging across an arrow keeps the
            // pressed look. The other arrow is reset to normal at the same time.
            if (Enabled() && !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
                if (up && m_upImage != UpHover)
                    showArrows(UpHover, DownNormal);
                else if (down && m_downImage != DownHover)
                    showArrows(UpNormal, DownHover);
            }
            return true;
        default:
            break;
        }
    } else if (watched == TxtSpin() && event->type() == QEvent::MouseMove) {
        // Moving over the text box clears any hover look left on an arrow.
        restoreNormal();
    }
    // Events not consumed above, including other event types on the arrows, go on to the base
    // filter.
    return xpText::eventFilter(watched, event);
}

void VemiXPSpin::mouseMoveEvent(QMouseEvent *event)
{
    restoreNormal();
    xpText::mouseMoveEvent(event);
}

void VemiXPSpin::leaveEvent(QEvent *event)
{
    // Leaving over the border is leaving over the free area.
    restoreNormal();
    xpText::leaveEvent(event);
}

void VemiXPSpin::InitProperties()
{
    xpText::InitProperties();
    m_max = 32000;
    m_min = -32000;
    setBackColor(gdi::White);
}

void VemiXPSpin::ReadProperties(const form::PropertyBag &bag)
{
    xpText::ReadProperties(bag);
    bool ok = false;
    // A bound is assigned only when the read succeeds; otherwise it keeps its value from
    // construction or InitProperties.
    if (const int i = bag.readInt(QStringLiteral("Max"), 32000, &ok); ok)
        m_max = i;
    if (const int i = bag.readInt(QStringLiteral("Min"), -32000, &ok); ok)
        m_min = i;
}

void VemiXPSpin::WriteProperties(form::PropertyBag &bag) const
{
    xpText::WriteProperties(bag);
    // The defaults passed here match those used in ReadProperties and in the table.
    bag.writeProperty(QStringLiteral("Max"), m_max, 32000);
    bag.writeProperty(QStringLiteral("Min"), m_min, -32000);
}

} // namespace controls
