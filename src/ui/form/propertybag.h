#pragma once

#include "ui/gdi/colour.h"

#include <QFont>
#include <QImage>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace form {

// The stored properties of one control (or form): values under stored names.
//
// - Names are matched without regard to case: a value written as "pictureSize" is read as
//   "PictureSize". The spelling of the last write is kept.
// - Reading gives the stored value, or the caller's default when the name is absent. The typed
//   readers also give the default (and set *ok to false) when the stored value cannot be
//   converted, so a caller can leave a property as it was and go on with the next one.
// - Writing with a default does not store a value equal to the default (and drops an entry of
//   that name stored earlier), so the saved form lacks it and a read gives the default back.
// - Entries keep the order of their first write; names() gives that order.
//
// Values are QVariants: integers (colours as their unsigned 32-bit value), doubles, booleans,
// texts, fonts (QFont) and pictures (QImage). Numbers compare by value whatever their type.
class PropertyBag
{
public:
    PropertyBag() = default;

    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return static_cast<int>(m_entries.size()); }
    QStringList names() const;
    void clear() { m_entries.clear(); }
    void remove(const QString &name);

    QVariant readProperty(const QString &name, const QVariant &defaultValue = QVariant()) const;
    void writeProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue = QVariant());

    int readInt(const QString &name, int defaultValue, bool *ok = nullptr) const;
    double readDouble(const QString &name, double defaultValue, bool *ok = nullptr) const;
    bool readBool(const QString &name, bool defaultValue, bool *ok = nullptr) const;
    QString readString(const QString &name, const QString &defaultValue, bool *ok = nullptr) const;
    // Accepts the unsigned value (2147483663) and the signed one (-2147483633) alike.
    gdi::Colour readColour(const QString &name, gdi::Colour defaultValue, bool *ok = nullptr) const;
    QFont readFont(const QString &name, const QFont &defaultValue, bool *ok = nullptr) const;
    QImage readPicture(const QString &name, const QImage &defaultValue = QImage(),
                       bool *ok = nullptr) const;

    void writeColour(const QString &name, gdi::Colour value, gdi::Colour defaultValue)
    {
        writeProperty(name, QVariant::fromValue<qint64>(value), QVariant::fromValue<qint64>(defaultValue));
    }

    // Whether two stored values count as equal (numbers by value, fonts by their attributes,
    // pictures by their pixels).
    static bool sameValue(const QVariant &a, const QVariant &b);

    // The data-file form: an array of [name, value] pairs in entry order. Fonts are
    // {"font": {"name", "size", "bold", "italic", "underline", "strikethrough", "weight"}},
    // pictures {"png": base64 PNG}. fromJson also accepts an object of name: value (entries
    // then in the object's key order) and pictures given as {"file": path}, a path relative to
    // baseDir. A value it cannot understand is skipped and named in *error.
    QJsonValue toJson() const;
    static PropertyBag fromJson(const QJsonValue &json, const QString &baseDir = QString(),
                                QString *error = nullptr);

private:
    struct Entry
    {
        QString name;
        QVariant value;
    };
    int indexOf(const QString &name) const;

    QVector<Entry> m_entries;
};

} // namespace form
