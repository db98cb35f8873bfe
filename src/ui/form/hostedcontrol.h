#pragma once

#include "ui/gdi/colour.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace form {

// One control of a form, as the form's other controls see it (the frame's background
// propagation and relayout, the group frame's enabling of its children).
//
// Over a QWidget: the name is the widget's objectName; the type name is the widget's dynamic
// property "controlType" when set, else its class name; the container is the objectName of the
// parent widget (empty for a control placed on the form itself). The background is the
// widget's Qt property "BackColor" (a 0x00BBGGRR or system colour value) when the class
// declares one, else the palette's window colour (a plain colour). A widget that is gone reads
// as empty and ignores writes.
class HostedControl
{
public:
    explicit HostedControl(QWidget *widget = nullptr);

    QWidget *widget() const { return m_widget; }
    QString name() const;
    QString typeName() const;
    QString containerName() const;
    // The stored background value (system colours untranslated); none for a widget that is gone.
    std::optional<gdi::Colour> backColor() const;
    // Through the "BackColor" property when there is one, else the palette (translated).
    void setBackColor(gdi::Colour c) const;
    // Position and size in pixels relative to the container.
    QRect geometry() const;
    void setGeometry(const QRect &r) const;
    void setEnabled(bool enabled) const;

private:
    QPointer<QWidget> m_widget;
};

} // namespace form
