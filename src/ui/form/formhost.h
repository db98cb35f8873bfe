#pragma once

#include "ui/form/hostedcontrol.h"
#include "ui/form/twips.h"
#include "ui/gdi/colour.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace form {

// What a control asks of the form it sits on. Bounds are in twips, the form's units, relative
// to the screen; the window state is 0 normal, 1 minimised, 2 maximised; the border style is
// 0 for none and anything else for the platform's sizeable border. Calls never fail: a host
// without some service answers with the neutral value given here.
class FormHost
{
public:
    virtual ~FormHost() = default;

    // The top-level window, or null for a host without one (tests).
    virtual QWidget *formWidget() const = 0;

    virtual QString caption() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    // The form's icon, a null image when it has none.
    virtual QImage icon() const = 0;

    virtual int borderStyle() const = 0;
    virtual void setBorderStyle(int style) = 0;
    virtual void setShowInTaskbar(bool show) = 0;
    virtual void setMaxButtonBox(bool on) = 0;
    virtual void setMinButtonBox(bool on) = 0;

    virtual int windowState() const = 0;
    virtual void setWindowState(int state) = 0;

    virtual QRect bounds() const = 0;
    virtual void setBounds(const QRect &twips) = 0;
    // The form's own Moveable flag (whether the user may move the window).
    virtual bool moveable() const = 0;

    // The form's controls in the form's order (creation order).
    virtual QList<HostedControl> controls() const = 0;

    // Ambient properties: the font and colours a control takes by default.
    virtual QFont ambientFont() const = 0;
    virtual gdi::Colour ambientBackColor() const = 0;
    virtual gdi::Colour ambientForeColor() const = 0;
    // Run mode (the ambient UserMode): true when the program runs, false in a designer.
    virtual bool userMode() const = 0;

    // Closes (unloads) the form.
    virtual void unload() = 0;

    // A control tells its host that a stored property changed (under its stored name).
    virtual void propertyChanged(const QString &controlName, const QString &storedName) = 0;

    virtual Twips twips() const = 0;
};

// A control may live without a host (a bare widget, a test): then it takes its own font, the
// default twips, and tells no one of its property changes.
inline QFont ambientFontOf(const FormHost *host, const QWidget &control)
{
    return host ? host->ambientFont() : control.font();
}

inline Twips twipsOf(const FormHost *host)
{
    return host ? host->twips() : Twips();
}

inline void notifyPropertyChanged(FormHost *host, const QWidget &control, const char *storedName)
{
    if (host)
        host->propertyChanged(control.objectName(), QString::fromLatin1(storedName));
}

} // namespace form
