/*
 * Makes MarkControl into a check box. m_value (0, 1 or 2) is combined with a normal, hover,
 * pressed or disabled look to choose the mark image through checkBoxImageIndex. Mouse callbacks
 * from the base raise the control's events and update the look. A click raises Click and then
 * toggles the value. Key presses become KeyDown, KeyPress and KeyUp codes. Six properties are read
 * and written through a property bag, each against the same default on both sides.
 */
#include "ui/controls/xpcheckbox.h"

#include "ui/form/controlfactory.h"
#include "ui/form/inputcodes.h"
#include "ui/form/propertybag.h"

#include <QKeyEvent>
#include <QTimer>

namespace controls {

const form::StoredProperties &xpCheckbox::storedProperties()
{
    static const form::StoredProperties table = {
        {"Value", 0, 0},
        {"Caption", QVariant(), QVariant()},
        {"Enabled", true, true},
        {"Font", QVariant(), QVariant()},
        {"BackColor", QVariant::fromValue<qint64>(gdi::SysButtonFace), QVariant::fromValue<qint64>(gdi::SysButtonFace)},
        {"ForeColor", QVariant::fromValue<qint64>(0), QVariant::fromValue<qint64>(0)},
    };
    return table;
}

xpCheckbox::xpCheckbox(form::FormHost *host, QWidget *parent)
    : MarkControl(host, parent)
{
    // StrongFocus lets the box take focus by tab and by click, so keyPressEvent receives keys.
    setFocusPolicy(Qt::StrongFocus);
    showLook(MarkLook::Normal);
    refreshLabelColour();
}

void xpCheckbox::registerType(form::ControlFactory &factory)
{
    factory.registerControl<xpCheckbox>(QStringLiteral("xpCheckbox"));
}

void xpCheckbox::showLook(MarkLook look)
{
    // Out-of-range values show as clear.
    const int v = (m_value >= 0 && m_value <= 2) ? m_value : 0;
    // A disabled control always shows the disabled look, whatever the pointer does.
    showImage(checkBoxImageIndex(v, Enabled() ? look : MarkLook::Disabled));
}

QImage xpCheckbox::markImage(int index) const
{
    return checkBoxImage(index);
}

void xpCheckbox::setValue(int value)
{
    // There is no range check here; showLook only changes how an out-of-range value is drawn.
    m_value = value;
    showLook(MarkLook::Normal);
    changed("Value");
}

void xpCheckbox::setEnabled(bool enabled)
{
    assignEnabled(enabled);
    showLook(MarkLook::Normal);
    refreshLabelColour();
}

void xpCheckbox::changeEvent(QEvent *event)
{
    MarkControl::changeEvent(event);
    // Only the widget's own state counts, not that of a disabled container.
    if (event->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled) == Enabled())
        setEnabled(!Enabled());
}

void xpCheckbox::pointerLeft()
{
    // Leaving drops any hover or pressed look.
    showLook(MarkLook::Normal);
    emit MouseLeave();
}

void xpCheckbox::markMouseDown(int button, int shift, QPointF twips)
{
    if (Enabled())
        showLook(MarkLook::Pressed);
    emit MouseDown(short(button), short(shift), float(twips.x()), float(twips.y()));
}

void xpCheckbox::markMouseMove(int buttons, int shift, QPointF twips)
{
    Timer1()->start();
    const form::Twips tw = this->twips();
    // Coordinates outside 0..width and 0..height in twips raise no MouseMove and leave the look as
    // it is.
    const bool inside = twips.x() >= 0 && twips.y() >= 0 && twips.x() <= tw.toTwipsX(width())
        && twips.y() <= tw.toTwipsY(height());
    if (!inside)
        return;
    emit MouseMove(short(buttons), short(shift), float(twips.x()), float(twips.y()));
    if (Enabled())
        showLook((buttons & 1) ? MarkLook::Pressed : MarkLook::Hover);
}

void xpCheckbox::markMouseUp(int button, int shift, QPointF twips)
{
    emit MouseUp(short(button), short(shift), float(twips.x()), float(twips.y()));
}

void xpCheckbox::markClick()
{
    emit Click();
    // Any non-zero value, including 2, becomes 0, and 0 becomes 1. Click is raised first, so its
    // handlers see the old Value.
    setValue(m_value == 0 ? 1 : 0);
}

void xpCheckbox::keyPressEvent(QKeyEvent *event)
{
    emit KeyDown(short(form::keyCode(event)), short(form::shiftCode(event->modifiers())));
    // KeyPress is raised only for keys that give a non-zero character code.
    if (const int ascii = form::keyAscii(event))
        emit KeyPress(short(ascii));
}

void xpCheckbox::keyReleaseEvent(QKeyEvent *event)
{
    // Repeat releases are skipped, so a held key gives many KeyDown events but only one KeyUp.
    if (!event->isAutoRepeat())
        emit KeyUp(short(form::keyCode(event)), short(form::shiftCode(event->modifiers())));
}

void xpCheckbox::InitProperties()
{
    assignFont(ambientFont());
    // A new control's caption starts as its object name, which is also the default used when
    // reading and writing Caption.
    assignCaption(objectName());
    m_value = 0;
    setEnabled(true);
}

void xpCheckbox::ReadProperties(const form::PropertyBag &bag)
{
    // Each value goes through its setter, so the image, label and enabled look update as the
    // control loads.
    setValue(bag.readInt(QStringLiteral("Value"), 0));
    setCaption(bag.readString(QStringLiteral("Caption"), objectName()));
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    setFont(form::StdFont::create(bag.readFont(QStringLiteral("Font"), ambientFont())));
    setBackColor(bag.readColour(QStringLiteral("BackColor"), gdi::SysButtonFace));
    setForeColor(bag.readColour(QStringLiteral("ForeColor"), gdi::Black));
}

void xpCheckbox::WriteProperties(form::PropertyBag &bag) const
{
    bag.writeProperty(QStringLiteral("Font"), Font()->toQFont(), ambientFont());
    bag.writeProperty(QStringLiteral("Value"), m_value, 0);
    bag.writeProperty(QStringLiteral("Caption"), Caption(), objectName());
    bag.writeProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.writeColour(QStringLiteral("BackColor"), BackColor(), gdi::SysButtonFace);
    bag.writeColour(QStringLiteral("ForeColor"), ForeColor(), gdi::Black);
}

} // namespace controls
