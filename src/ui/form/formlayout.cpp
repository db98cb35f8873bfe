/*
 * Reads and writes the JSON file that describes a window and its controls. parseFormLayout reads
 * the form's fields and property bag, then hands the "controls" array to Parser. Parser walks
 * nested arrays depth-first and appends each control to a flat list, checking names, duplicates
 * and containers as it goes. The first error stops the parse and is reported. formLayoutToJson
 * writes the same data back with every control at the top level.
 */
#include "ui/form/formlayout.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace form {

namespace {

// Holds the state of one parse: the folder used for relative files, the first error met, the
// layout built so far, and the keys already taken.
struct Parser
{
    QString baseDir;
    QString error;
    FormLayout layout;
    // For example, "Cmd" at array index 2 has the key "cmd#2", and a control outside any array has
    // "cmd#-1".
    QSet<QString> keys; // lower-case name + index

    // Stops at the first bad entry and leaves its message in error.
    bool addControls(const QJsonArray &array, const QString &container)
    {
        for (const QJsonValue &value : array) {
            if (!value.isObject()) {
                error = QStringLiteral("a control is not an object");
                return false;
            }
            if (!addControl(value.toObject(), container))
                return false;
        }
        return true;
    }

    bool addControl(const QJsonObject &o, const QString &outer)
    {
        ControlLayout c;
        c.type = o.value(QStringLiteral("type")).toString();
        c.name = o.value(QStringLiteral("name")).toString();
        // An explicit "container" overrides the enclosing control that nests this entry.
        c.container = o.contains(QStringLiteral("container")) ? o.value(QStringLiteral("container")).toString()
                                                              : outer;
        // A missing or non-numeric index becomes -1, meaning the control is not part of an array.
        c.index = o.value(QStringLiteral("index")).toInt(-1);
        c.left = o.value(QStringLiteral("left")).toInt();
        c.top = o.value(QStringLiteral("top")).toInt();
        c.width = o.value(QStringLiteral("width")).toInt();
        c.height = o.value(QStringLiteral("height")).toInt();
        if (c.type.isEmpty() || c.name.isEmpty()) {
            error = QStringLiteral("a control lacks its type or name");
            return false;
        }
        const QString key = c.name.toLower() + QLatin1Char('#') + QString::number(c.index);
        if (keys.contains(key)) {
            error = QStringLiteral("control %1 appears twice").arg(c.name);
            return false;
        }
        // The container is looked up among controls already appended, so it must come earlier in
        // the file or be the entry nesting this one.
        if (!c.container.isEmpty() && !layout.control(c.container)) {
            error = QStringLiteral("control %1 names the unknown container %2").arg(c.name, c.container);
            return false;
        }
        QString bagError;
        c.properties = PropertyBag::fromJson(o.value(QStringLiteral("properties")), baseDir, &bagError);
        if (!bagError.isEmpty()) {
            error = QStringLiteral("control %1: %2").arg(c.name, bagError);
            return false;
        }
        keys.insert(key);
        const QString name = c.name;
        // The control is appended before its children are parsed, so each child can find it as its
        // container. This depth-first order keeps containers ahead of their contents.
        layout.controls.push_back(std::move(c));
        // A missing "controls" value reads as an empty array, which succeeds with nothing added.
        return addControls(o.value(QStringLiteral("controls")).toArray(), name);
    }
};

} // namespace

// A linear scan that returns the first control whose name matches, ignoring case and array index.
const ControlLayout *FormLayout::control(const QString &name) const
{
    for (const ControlLayout &c : controls) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

std::optional<FormLayout> parseFormLayout(const QByteArray &json, const QString &baseDir, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Malformed text reports the parser's message; valid JSON whose top level is not an object,
    // such as an array, gets its own message.
    if (doc.isNull() || !doc.isObject()) {
        if (error)
            *error = doc.isNull() ? parseError.errorString() : QStringLiteral("the file is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    Parser p;
    p.baseDir = baseDir;
    p.layout.name = o.value(QStringLiteral("name")).toString();
    p.layout.caption = o.value(QStringLiteral("caption")).toString();
    p.layout.left = o.value(QStringLiteral("left")).toInt();
    p.layout.top = o.value(QStringLiteral("top")).toInt();
    p.layout.width = o.value(QStringLiteral("width")).toInt();
    p.layout.height = o.value(QStringLiteral("height")).toInt();
    QString bagError;
    p.layout.properties = PropertyBag::fromJson(o.value(QStringLiteral("properties")), baseDir, &bagError);
    if (!bagError.isEmpty()) {
        if (error)
            *error = QStringLiteral("form: ") + bagError;
        return std::nullopt;
    }
    if (!p.addControls(o.value(QStringLiteral("controls")).toArray(), QString())) {
        if (error)
            *error = p.error;
        return std::nullopt;
    }
    // On success any earlier message in *error is cleared.
    if (error)
        error->clear();
    return p.layout;
}

std::optional<FormLayout> loadFormLayout(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    // The file's absolute folder becomes the base for relative picture paths in the property bags.
    auto layout = parseFormLayout(file.readAll(), QFileInfo(path).absolutePath(), &why);
    if (!layout && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    else if (error)
        error->clear();
    return layout;
}

QByteArray formLayoutToJson(const FormLayout &layout)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), layout.name);
    o.insert(QStringLiteral("caption"), layout.caption);
    o.insert(QStringLiteral("left"), layout.left);
    o.insert(QStringLiteral("top"), layout.top);
    o.insert(QStringLiteral("width"), layout.width);
    o.insert(QStringLiteral("height"), layout.height);
    o.insert(QStringLiteral("properties"), layout.properties.toJson());
    QJsonArray controls;
    // Written flat: a container is written only when one is set, and an index only when it is 0 or
    // more. The containers-first order lets the parser resolve each container on reading.
    for (const ControlLayout &c : layout.controls) {
        QJsonObject j;
        j.insert(QStringLiteral("type"), c.type);
        j.insert(QStringLiteral("name"), c.name);
        if (!c.container.isEmpty())
            j.insert(QStringLiteral("container"), c.container);
        if (c.index >= 0)
            j.insert(QStringLiteral("index"), c.index);
        j.insert(QStringLiteral("left"), c.left);
        j.insert(QStringLiteral("top"), c.top);
        j.insert(QStringLiteral("width"), c.width);
        j.insert(QStringLiteral("height"), c.height);
        j.insert(QStringLiteral("properties"), c.properties.toJson());
        controls.append(j);
    }
    o.insert(QStringLiteral("controls"), controls);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace form
