#pragma once

#include "ui/form/formlayout.h"
#include "ui/form/twips.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

namespace form {

class FormHost;

// Creates the controls of a stored window. Each control module registers a creator for its
// type name; the application owns one factory and passes it where windows are built (no
// global registry).
//
// A creator makes the widget as a child of the given parent and reads its properties from the
// layout (in the order its own rules give); createAll() then names it, places it from the
// layout's twips (applyGeometry) and shows it. A creator may return null to skip a control.
class ControlFactory
{
public:
    using Creator = std::function<QWidget *(const ControlLayout &layout, QWidget *parent, FormHost *host)>;

    // Type names are matched without regard to case; a later registration replaces one before.
    void registerType(const QString &type, Creator creator);
    // The common creator: a T(host, parent), named first (a stored text may fall back to the
    // name), then given its stored properties.
    template <class T>
    void registerControl(const QString &type)
    {
        registerType(type, [](const ControlLayout &layout, QWidget *parent, FormHost *host) -> QWidget * {
            auto *control = new T(host, parent);
            control->setObjectName(layout.objectName());
            control->ReadProperties(layout.properties);
            return control;
        });
    }
    bool hasType(const QString &type) const;

    // One control: the registered creator's widget, or null for an unknown type.
    QWidget *create(const ControlLayout &layout, QWidget *parent, FormHost *host) const;

    // Every control of the layout, in order, each inside the widget of its container (the
    // form for none). Returns the widgets by control name (control arrays: name + "(" + index
    // + ")"). Controls of unknown types and controls inside them are left out and named in
    // *skipped.
    QMap<QString, QWidget *> createAll(const FormLayout &layout, QWidget *form, FormHost *host,
                                       QStringList *skipped = nullptr) const;

    // objectName := the control's name (control arrays: name + "(" + index + ")"), dynamic
    // property "controlType" := its type, geometry := its twips in pixels (rounded half to
    // even).
    static void applyGeometry(QWidget *widget, const ControlLayout &layout, const Twips &twips);

private:
    QHash<QString, Creator> m_creators;
};

} // namespace form
