/*
 * Carries out the form host calls on a QWidget held through a QPointer. Each call first checks
 * that the form still exists, and once it is gone does nothing or returns an empty value.
 * Positions and sizes pass through twips(), which reads the form's current screen on every call.
 * Settings that Qt is not asked to show are only stored, and change notices are kept in an ordered
 * list without duplicates.
 */
#include "ui/form/widgetformhost.h"

#include <QIcon>
#include <QPixmap>
#include <QWindow>

namespace form {

WidgetFormHost::WidgetFormHost(QWidget *form)
    : m_form(form)
{
}

QString WidgetFormHost::caption() const
{
    return m_form ? m_form->windowTitle() : QString();
}

void WidgetFormHost::setCaption(const QString &caption)
{
    if (m_form)
        m_form->setWindowTitle(caption);
}

QImage WidgetFormHost::icon() const
{
    return m_icon;
}

void WidgetFormHost::setIcon(const QImage &icon)
{
    // The image is kept as given, so icon() returns it unchanged even after the form is gone. A
    // null image clears the window icon.
    m_icon = icon;
    if (m_form)
        m_form->setWindowIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
}

void WidgetFormHost::setBorderStyle(int style)
{
    // The style is stored even without a form; any style other than 0 restores the normal frame.
    m_borderStyle = style;
    if (!m_form)
        return;
    const bool visible = m_form->isVisible();
    m_form->setWindowFlag(Qt::FramelessWindowHint, style == 0);
    if (visible)
        m_form->show(); // changing window flags hides a shown window
}

int WidgetFormHost::windowState() const
{
    if (!m_form)
        return 0;
    const Qt::WindowStates s = m_form->windowState();
    // Minimised is checked first, so a window that is both minimised and maximised reports 1.
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

void WidgetFormHost::setWindowState(int state)
{
    if (!m_form)
        return;
    // Other state bits, such as full screen or active, are kept. A state other than 1 or 2 gives
    // normal.
    Qt::WindowStates s = m_form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1)
        s |= Qt::WindowMinimized;
    else if (state == 2)
        s |= Qt::WindowMaximized;
    m_form->setWindowState(s);
}

QRect WidgetFormHost::bounds() const
{
    if (!m_form)
        return QRect();
    const Twips t = twips();
    const QRect g = m_form->geometry();
    // The geometry excludes the window frame; at 96 DPI a 640-pixel width becomes 9600 twips.
    return QRect(t.twipsX(g.x()), t.twipsY(g.y()), t.twipsX(g.width()), t.twipsY(g.height()));
}

void WidgetFormHost::setBounds(const QRect &twips)
{
    if (!m_form)
        return;
    const Twips t = this->twips();
    m_form->setGeometry(t.pixelsX(twips.x()), t.pixelsY(twips.y()), t.pixelsX(twips.width()),
                        t.pixelsY(twips.height()));
}

QList<HostedControl> WidgetFormHost::controls() const
{
    QList<HostedControl> out;
    if (m_explicitControls) {
        for (const QPointer<QWidget> &w : m_controls) {
            if (w)
                out << HostedControl(w);
        }
        return out;
    }
    if (!m_form)
        return out;
    // findChildren walks depth-first; creation order within a parent is kept.
    const QList<QWidget *> children = m_form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // Unnamed widgets, separate windows and children named with the "qt_" prefix are not
        // listed as controls.
        if (!w->objectName().isEmpty() && !w->isWindow() && !w->objectName().startsWith(QLatin1String("qt_")))
            out << HostedControl(w);
    }
    return out;
}

void WidgetFormHost::setControls(const QList<QWidget *> &widgets)
{
    // Once this is called, even with an empty list, controls() lists only these widgets and drops
    // any destroyed since.
    m_explicitControls = true;
    m_controls.clear();
    for (QWidget *w : widgets)
        m_controls << QPointer<QWidget>(w);
}

QFont WidgetFormHost::ambientFont() const
{
    // A font set on the host wins over the form's own font.
    if (m_ambientFont)
        return *m_ambientFont;
    return m_form ? m_form->font() : QFont();
}

void WidgetFormHost::unload()
{
    if (m_form)
        m_form->close();
}

void WidgetFormHost::propertyChanged(const QString &controlName, const QString &storedName)
{
    // Each property once, the latest change last: a progress bar written for every chunk of a
    // long transfer must not grow the record without bound.
    const QString name = controlName + QLatin1Char('.') + storedName;
    m_changed.removeOne(name);
    m_changed << name;
}

Twips WidgetFormHost::twips() const
{
    return Twips::fromScreen(m_form ? m_form->screen() : nullptr);
}

} // namespace form
