#pragma once

#include "ui/form/formlayout.h"

#include <QMap>
#include <QString>

class QWidget;

namespace form {
class ControlFactory;
class FormHost;
}

namespace dialogs {

// Builds a window from its stored layout: the form's font, caption and client size, then
// every control inside its container. A layout that cannot be read is a fault of the program
// itself (the files ship with it): it is logged and the program ends with that message, rather
// than showing an empty window.
class FormBuilder
{
public:
    // path: the data file (a resource path such as ":/forms/formain.json" or a file).
    static form::FormLayout load(const QString &path);

    // Applies the layout to form and creates its controls; returns them by name (control
    // arrays: name + "(" + index + ")"). A control type the factory lacks is left out,
    // with the controls inside it.
    static QMap<QString, QWidget *> build(const form::FormLayout &layout, QWidget *form,
                                          const form::ControlFactory &factory, form::FormHost *host);

    // Destroys the form's child widgets. Controls use their host until they are gone, so a
    // window that owns its host calls this before the host goes.
    static void destroyControls(QWidget *form);
};

} // namespace dialogs
