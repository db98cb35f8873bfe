#pragma once

#include "ui/form/formhost.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace form {

// The form host over a top-level QWidget (the form), in run mode.
//
// Caption and icon are the window's title and icon; bounds are the window's geometry turned
// into twips with the form's screen; window state maps to Qt's minimised and maximised
// states; border style 0 makes the window frameless. Moveable, the ambient values and the
// control list are kept by the host: controls() lists the form's descendant widgets that have
// an objectName, in creation order, unless setControls() gave a list. propertyChanged() calls
// are recorded (changedProperties(): each changed property once, in the order of its latest
// change) for the designer-less program and tests. The host does
// not own the form; it must outlive no one, as every call checks that the form still exists.
class WidgetFormHost : public FormHost
{
public:
    explicit WidgetFormHost(QWidget *form);

    QWidget *formWidget() const override { return m_form; }
    QString caption() const override;
    void setCaption(const QString &caption) override;
    QImage icon() const override;
    void setIcon(const QImage &icon);

    int borderStyle() const override { return m_borderStyle; }
    void setBorderStyle(int style) override;
    bool showInTaskbar() const { return m_showInTaskbar; }
    void setShowInTaskbar(bool show) override { m_showInTaskbar = show; }
    bool maxButtonBox() const { return m_maxButton; }
    void setMaxButtonBox(bool on) override { m_maxButton = on; }
    bool minButtonBox() const { return m_minButton; }
    void setMinButtonBox(bool on) override { m_minButton = on; }

    int windowState() const override;
    void setWindowState(int state) override;

    QRect bounds() const override;
    void setBounds(const QRect &twips) override;
    bool moveable() const override { return m_moveable; }
    void setMoveable(bool moveable) { m_moveable = moveable; }

    QList<HostedControl> controls() const override;
    void setControls(const QList<QWidget *> &widgets);

    QFont ambientFont() const override;
    void setAmbientFont(const QFont &font) { m_ambientFont = font; }
    gdi::Colour ambientBackColor() const override { return m_ambientBack; }
    void setAmbientBackColor(gdi::Colour c) { m_ambientBack = c; }
    gdi::Colour ambientForeColor() const override { return m_ambientFore; }
    void setAmbientForeColor(gdi::Colour c) { m_ambientFore = c; }
    bool userMode() const override { return m_userMode; }
    void setUserMode(bool run) { m_userMode = run; }

    void unload() override;

    void propertyChanged(const QString &controlName, const QString &storedName) override;
    // "control.StoredName" for each notice, oldest first.
    const QStringList &changedProperties() const { return m_changed; }

    Twips twips() const override;

private:
    QPointer<QWidget> m_form;
    QImage m_icon;
    int m_borderStyle = 2;
    bool m_showInTaskbar = true;
    bool m_maxButton = true;
    bool m_minButton = true;
    bool m_moveable = true;
    bool m_userMode = true;
    bool m_explicitControls = false;
    QList<QPointer<QWidget>> m_controls;
    std::optional<QFont> m_ambientFont;
    gdi::Colour m_ambientBack = gdi::SysButtonFace;
    gdi::Colour m_ambientFore = gdi::SysButtonText;
    QStringList m_changed;
};

} // namespace form
