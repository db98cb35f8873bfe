/*
 * Wraps a QWidget so other controls can read and change its name, type, container, background,
 * geometry and enabled state. The widget is held through a QPointer, so a destroyed widget turns
 * every read into an empty value and every write into a no-op. The background goes through a
 * declared "BackColor" property when the class has one, and through the palette otherwise.
 */
#include "ui/form/hostedcontrol.h"

#include <QPalette>
#include <QVariant>

namespace form {

HostedControl::HostedControl(QWidget *widget)
    : m_widget(widget)
{
}

QString HostedControl::name() const
{
    return m_widget ? m_widget->objectName() : QString();
}

QString HostedControl::typeName() const
{
    if (!m_widget)
        return QString();
    const QVariant type = m_widget->property("controlType");
    if (type.isValid() && !type.toString().isEmpty())
        return type.toString();
    return QString::fromLatin1(m_widget->metaObject()->className());
}

QString HostedControl::containerName() const
{
    // A top-level widget, or one placed directly on a window, has no container name.
    if (!m_widget || !m_widget->parentWidget() || m_widget->isWindow())
        return QString();
    if (m_widget->parentWidget()->isWindow())
        return QString();
    return m_widget->parentWidget()->objectName();
}

std::optional<gdi::Colour> HostedControl::backColor() const
{
    if (!m_widget)
        return std::nullopt;
    // Only properties declared in the class's meta-object count; a dynamic "BackColor" set at run
    // time does not.
    if (m_widget->metaObject()->indexOfProperty("BackColor") >= 0) {
        bool ok = false;
        const qlonglong v = m_widget->property("BackColor").toLongLong(&ok);
        if (ok)
            return static_cast<gdi::Colour>(v & 0xFFFFFFFF);
    }
    return gdi::fromQColor(m_widget->palette().color(m_widget->backgroundRole()));
}

void HostedControl::setBackColor(gdi::Colour c) const
{
    if (!m_widget)
        return;
    if (m_widget->metaObject()->indexOfProperty("BackColor") >= 0) {
        m_widget->setProperty("BackColor", QVariant::fromValue(c));
        return;
    }
    QPalette palette = m_widget->palette();
    // System colour values are translated to a real colour before they go into the palette.
    const QColor colour = gdi::toQColor(gdi::TranslateColor(c));
    // Window, Base and Button are all set, so container-like, input-like and button-like widgets
    // all paint with the colour. Auto-fill makes the window colour actually paint.
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    m_widget->setPalette(palette);
    m_widget->setAutoFillBackground(true);
}

QRect HostedControl::geometry() const
{
    return m_widget ? m_widget->geometry() : QRect();
}

void HostedControl::setGeometry(const QRect &r) const
{
    if (m_widget)
        m_widget->setGeometry(r);
}

void HostedControl::setEnabled(bool enabled) const
{
    if (m_widget)
        m_widget->setEnabled(enabled);
}

} // namespace form
