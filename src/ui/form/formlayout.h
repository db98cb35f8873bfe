#pragma once

#include "ui/form/propertybag.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace form {

// One control of a stored window: its type (the control's class name, e.g. "qxForms",
// "qxbutton", "ListBox"), its name, the name of its container (empty: the form itself), its
// index in a control array (-1 when it is none), its position and size in twips relative to
// the container, and its stored properties.
struct ControlLayout
{
    QString type;
    QString name;
    QString container;
    int index = -1;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    PropertyBag properties;

    // The control's object name: its name, with the index of a control array as "name(i)".
    QString objectName() const
    {
        return index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name;
    }
};

// A stored window: name, caption, position and size in twips, the form's own stored
// properties (e.g. "BorderStyle", "Moveable", "Icon") and its controls, containers before the
// controls they contain, otherwise in the file's order (the form's control order).
struct FormLayout
{
    QString name;
    QString caption;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    PropertyBag properties;
    QVector<ControlLayout> controls;

    // The control of that name (case-insensitive), or null.
    const ControlLayout *control(const QString &name) const;
};

// The data file of a window (JSON, under forms/):
//
//   { "name": "ForMain", "caption": "...", "left": 0, "top": 0, "width": 9600, "height": 7200,
//     "properties": { "BorderStyle": 0, "Moveable": true },
//     "controls": [
//       { "type": "qxForms", "name": "qxForms1", "left": 0, "top": 0, "width": 9600,
//         "height": 7200, "properties": [["ThemeColor", 0], ["Style", 1]],
//         "controls": [ { "type": "qxbutton", "name": "cmbStart", ... } ] } ] }
//
// Sizes are twips. "properties" is a PropertyBag in its JSON form (see PropertyBag::fromJson);
// relative picture files are found from the data file's folder. A control's "controls" are the
// controls it contains; a control may instead name its container with "container". "index"
// is optional. Missing numbers are 0 and missing texts empty; a control without a type or a
// name, two controls of one name and index, a container that is not an earlier control, and
// malformed JSON are errors: the loader then gives no layout and says why in *error.
std::optional<FormLayout> parseFormLayout(const QByteArray &json, const QString &baseDir,
                                          QString *error = nullptr);
std::optional<FormLayout> loadFormLayout(const QString &path, QString *error = nullptr);

// The layout as a data file that parseFormLayout reads back to the same layout (controls are
// written flat, each naming its container).
QByteArray formLayoutToJson(const FormLayout &layout);

} // namespace form
