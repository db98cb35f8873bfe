/*
 * Implements the option button on top of MarkControl. Pointer and Space handlers pick a MarkLook,
 * and showLook combines it with m_value to index the option mark images. Selection goes through
 * selectInGroup, which clears matching siblings before setting this button. Timer1 starts when the
 * hover look is shown and stops when the control is disabled or gains focus. InitProperties,
 * ReadProperties and WriteProperties move the state in and out of a property bag, and
 * storedProperties lists the same names and defaults.
 */
#include "ui/controls/optionbutton.h"

#include "ui/form/controlfactory.h"
#include "ui/form/inputcodes.h"
#include "ui/form/propertybag.h"

#include <QKeyEvent>
#include <QTimer>

namespace controls {

namespace {
const QString kOption = QStringLiteral("Option");
const QString kOptionRead = QStringLiteral("Option1");
} // namespace

const form::StoredProperties &OptionButton::storedProperties()
{
    // Built on the first call and shared by every instance. An absent caption reads as "Option1",
    // while a new control gets "Option".
    static const form::StoredProperties table = {
        {"Enabled", true, true},
        {"Value", false, false},
        {"Group", false, false},
        {"Font", QVariant(), QVariant()},
        {"Caption", kOptionRead, kOption},
        {"BackColor", QVariant::fromValue<qint64>(gdi::SysButtonFace), QVariant::fromValue<qint64>(gdi::SysButtonFace)},
        {"ForeColor", QVariant::fromValue<qint64>(0), QVariant::fromValue<qint64>(0)},
    };
    return table;
}

OptionButton::OptionButton(form::FormHost *host, QWidget *parent)
    : MarkControl(host, parent)
{
    // Strong focus lets tab and click give the control focus, which keyPressEvent needs in order
    // to see Space.
    setFocusPolicy(Qt::StrongFocus);
    assignCaption(kOption);
    showLook(MarkLook::Normal);
    refreshLabel();
}

void OptionButton::registerType(form::ControlFactory &factory)
{
    factory.registerControl<OptionButton>(QStringLiteral("OptionButton"));
}

QImage OptionButton::markImage(int index) const
{
    return optionMarkImage(index);
}

void OptionButton::showLook(MarkLook look)
{
    // A disabled control always shows the disabled look, whatever is asked: set and Hover gives
    // index 5 when enabled and 7 when not.
    showImage(optionMarkIndex(m_value, Enabled() ? look : MarkLook::Disabled));
}

void OptionButton::refreshLabel()
{
    if (!Enabled())
        Timer1()->stop();
    refreshLabelColour();
}

void OptionButton::setValue(bool value)
{
    m_value = value;
    showLook(MarkLook::Normal);
    changed("Value");
}

void OptionButton::setEnabled(bool enabled)
{
    assignEnabled(enabled);
    showLook(MarkLook::Normal);
    refreshLabel();
    changed("Enabled");
}

void OptionButton::changeEvent(QEvent *event)
{
    MarkControl::changeEvent(event);
    // WA_ForceDisabled is set only when the widget itself was disabled, so a disabled container
    // leaves it false. When it equals Enabled(), the widget's own state and the property disagree,
    // and setEnabled flips the property so the mark and caption follow.
    if (event->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled) == Enabled())
        setEnabled(!Enabled());
}

void OptionButton::selectInGroup()
{
    QWidget *container = parentWidget();
    if (container) {
        // Only direct children of the same parent are searched, and the group matches on the bool
        // alone. Without a parent, only this button is set.
        for (OptionButton *other : container->findChildren<OptionButton *>(Qt::FindDirectChildrenOnly))
            if (other != this && other->m_group == m_group)
                other->setValue(false);
    }
    setValue(true);
}

void OptionButton::markClick()
{
    // Clicking an option that is already set only refreshes the caption colour; it never clears
    // itself.
    if (m_value) {
        refreshLabel();
        return;
    }
    selectInGroup();
}

void OptionButton::pointerLeft()
{
    showLook(MarkLook::Normal);
}

void OptionButton::markMouseDown(int button, int shift, QPointF twips)
{
    if (!Enabled())
        return;
    showLook(MarkLook::Pressed);
    m_mouseDown = true;
    emit MouseDown(short(button), short(shift), float(twips.x()), float(twips.y()));
}

void OptionButton::markMouseMove(int buttons, int shift, QPointF twips)
{
    // Returning while the hover image is shown means Timer1 starts and MouseMove fires once per
    // entry into the hover look. This happens only while no button is held.
    if (!Enabled() || buttons != 0 || imageIndex() == optionMarkIndex(m_value, MarkLook::Hover))
        return;
    Timer1()->start();
    showLook(MarkLook::Hover);
    emit MouseMove(short(buttons), short(shift), float(twips.x()), float(twips.y()));
}

void OptionButton::markMouseUp(int button, int shift, QPointF twips)
{
    if (!Enabled())
        return;
    emit MouseUp(short(button), short(shift), float(twips.x()), float(twips.y()));
    m_mouseDown = false;
}

void OptionButton::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeated Space presses go to the base class, so holding the key raises KeyPress and
    // Click only once.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        MarkControl::keyPressEvent(event);
        return;
    }
    emit KeyPress(32);
    emit Click();
    // Button 1 at point (0, 0) reuses the mouse path, so a Space press also gives the pressed look
    // and MouseDown.
    markMouseDown(1, form::shiftCode(event->modifiers()), QPointF(0, 0));
}

void OptionButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        MarkControl::keyReleaseEvent(event);
        return;
    }
    emit KeyUp(short(form::keyCode(event)), short(form::shiftCode(event->modifiers())));
    // The release, not the press, sets the option and clears the sibling buttons.
    selectInGroup();
    m_mouseDown = false;
}

void OptionButton::focusInEvent(QFocusEvent *event)
{
    MarkControl::focusInEvent(event);
    Timer1()->stop();
}

void OptionButton::InitProperties()
{
    // Fields are assigned directly, so no change notices are raised; the look and caption are
    // refreshed once at the end.
    assignEnabled(true);
    m_value = false;
    m_group = false;
    assignFont(ambientFont());
    assignCaption(kOption);
    assignColours(gdi::SysButtonFace, gdi::Black);
    showLook(MarkLook::Normal);
    refreshLabel();
}

void OptionButton::ReadProperties(const form::PropertyBag &bag)
{
    // Each value goes through its public setter, so the mark, enablement and notices follow as
    // when set in code. Group's setter raises no notice.
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    setValue(bag.readBool(QStringLiteral("Value"), false));
    setGroup(bag.readBool(QStringLiteral("Group"), false));
    setFont(form::StdFont::create(bag.readFont(QStringLiteral("Font"), ambientFont())));
    setCaption(bag.readString(QStringLiteral("Caption"), kOptionRead));
    setBackColor(bag.readColour(QStringLiteral("BackColor"), gdi::SysButtonFace));
    setForeColor(bag.readColour(QStringLiteral("ForeColor"), gdi::Black));
}

void OptionButton::WriteProperties(form::PropertyBag &bag) const
{
    bag.writeProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.writeProperty(QStringLiteral("Value"), m_value, false);
    bag.writeProperty(QStringLiteral("Group"), m_group, false);
    bag.writeProperty(QStringLiteral("Font"), Font()->toQFont(), ambientFont());
    // Written with the caption of a new control as its default, read with "Option1": a
    // caption "Option" is left out and comes back as "Option1", as the stored form has it.
    bag.writeProperty(QStringLiteral("Caption"), Caption(), kOption);
    bag.writeColour(QStringLiteral("BackColor"), BackColor(), gdi::SysButtonFace);
    bag.writeColour(QStringLiteral("ForeColor"), ForeColor(), gdi::Black);
}

} // namespace controls
