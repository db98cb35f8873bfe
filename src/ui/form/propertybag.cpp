/*
 * Stores a control's properties as an ordered list of name/value entries, found by a
 * case-insensitive linear scan, and turns them to and from the JSON data-file form. Every read and
 * write goes through indexOf, so the first matching entry decides. writeProperty drops a value
 * equal to the given default, so the list holds only what differs from it. The typed readers
 * convert the stored QVariant and fall back to the caller's default, with *ok false, when it does
 * not fit. toJson writes each value through valueToJson, and fromJson reads each back through
 * valueFromJson, gathering the names it cannot read into one error text.
 */
#include "ui/form/propertybag.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace form {

namespace {

// Bool and character types are left out, so a boolean takes the separate Bool branches in
// sameValue and the readers.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Bold and weight are both derived from the one weight, 550 and up counting as bold; fontFromJson
// prefers the weight and uses bold only when no weight is given.
QJsonValue fontToJson(const QFont &font)
{
    QJsonObject f;
    f.insert(QStringLiteral("name"), font.family());
    f.insert(QStringLiteral("size"), font.pointSizeF());
    f.insert(QStringLiteral("bold"), font.weight() >= 550);
    f.insert(QStringLiteral("italic"), font.italic());
    f.insert(QStringLiteral("underline"), font.underline());
    f.insert(QStringLiteral("strikethrough"), font.strikeOut());
    f.insert(QStringLiteral("weight"), static_cast<int>(font.weight()));
    return QJsonObject{{QStringLiteral("font"), f}};
}

QFont fontFromJson(const QJsonObject &f)
{
    QFont font(f.value(QStringLiteral("name")).toString(QStringLiteral("宋体")));
    font.setPointSizeF(f.value(QStringLiteral("size")).toDouble(9));
    // A missing or non-positive weight falls back to bold: true gives 700, false or absent 400.
    // Any weight is then clamped to 1..1000, so 1200 becomes 1000.
    int weight = f.value(QStringLiteral("weight")).toInt(0);
    if (weight <= 0)
        weight = f.value(QStringLiteral("bold")).toBool() ? 700 : 400;
    font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    font.setItalic(f.value(QStringLiteral("italic")).toBool());
    font.setUnderline(f.value(QStringLiteral("underline")).toBool());
    font.setStrikeOut(f.value(QStringLiteral("strikethrough")).toBool());
    return font;
}

// Every number, whatever its integer or floating type, is written as a JSON double. A type not
// handled here becomes JSON null, which valueFromJson does not accept.
QJsonValue valueToJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QFont:
        return fontToJson(v.value<QFont>());
    case QMetaType::QImage: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        v.value<QImage>().save(&buffer, "PNG");
        return QJsonObject{{QStringLiteral("png"), QString::fromLatin1(png.toBase64())}};
    }
    default:
        if (isNumber(v))
            return v.toDouble();
        return QJsonValue();
    }
}

// Returns false and leaves *out untouched for null, arrays, and objects that are neither a font
// nor a loadable picture; fromJson names those as unreadable.
bool valueFromJson(const QJsonValue &j, const QString &baseDir, QVariant *out)
{
    switch (j.type()) {
    case QJsonValue::Bool:
        *out = j.toBool();
        return true;
    case QJsonValue::String:
        *out = j.toString();
        return true;
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // Whole numbers below 9e15 in magnitude, where a double holds every integer exactly, come
        // back as qint64, so a colour written as 4294967295.0 reads back as an integer. Values
        // such as 2.5 or 1e16 stay doubles.
        if (d == std::floor(d) && std::abs(d) < 9.0e15)
            *out = QVariant::fromValue<qint64>(static_cast<qint64>(d));
        else
            *out = d;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        if (o.contains(QStringLiteral("font"))) {
            *out = fontFromJson(o.value(QStringLiteral("font")).toObject());
            return true;
        }
        QImage image;
        if (o.contains(QStringLiteral("png")))
            image.loadFromData(QByteArray::fromBase64(o.value(QStringLiteral("png")).toString().toLatin1()));
        else if (o.contains(QStringLiteral("file")))
            image.load(QDir(baseDir).filePath(o.value(QStringLiteral("file")).toString()));
        else
            return false;
        // Undecodable PNG data or an unreadable file gives a null image, and the value is then
        // reported as unreadable rather than stored empty.
        if (image.isNull())
            return false;
        *out = image;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The first case-insensitive match wins, so "BackColor" finds an entry stored as "backcolor"; -1
// when absent.
int PropertyBag::indexOf(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList PropertyBag::names() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.name;
    return out;
}

void PropertyBag::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_entries.remove(i);
}

QVariant PropertyBag::readProperty(const QString &name, const QVariant &defaultValue) const
{
    const int i = indexOf(name);
    return i >= 0 ? m_entries[i].value : defaultValue;
}

void PropertyBag::writeProperty(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    const int i = indexOf(name);
    // A value equal to the default is dropped even when the name is new, so writing 0 against
    // default 0 leaves no entry and a later read returns the default.
    if (defaultValue.isValid() && sameValue(value, defaultValue)) {
        if (i >= 0)
            m_entries.remove(i);
        return;
    }
    if (!value.isValid()) {
        if (i >= 0)
            m_entries.remove(i);
        return;
    }
    // Replacing in place keeps the entry's first position but takes the new spelling of the name.
    if (i >= 0)
        m_entries[i] = {name, value};
    else
        m_entries.push_back({name, value});
}

bool PropertyBag::sameValue(const QVariant &a, const QVariant &b)
{
    // Numbers compare as doubles, so int 3, qint64 3 and double 3.0 are equal.
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    // A boolean matches both numeric forms of itself: true equals -1 or 1, and false equals 0.
    if (a.typeId() == QMetaType::Bool && isNumber(b))
        return (a.toBool() ? -1.0 : 0.0) == b.toDouble() || double(a.toBool()) == b.toDouble();
    if (b.typeId() == QMetaType::Bool && isNumber(a))
        return sameValue(b, a);
    if (a.typeId() == QMetaType::QImage && b.typeId() == QMetaType::QImage)
        return a.value<QImage>() == b.value<QImage>();
    // A null picture and an invalid QVariant count as the same, in either order.
    if (a.typeId() == QMetaType::QImage && !b.isValid())
        return a.value<QImage>().isNull();
    if (b.typeId() == QMetaType::QImage && !a.isValid())
        return b.value<QImage>().isNull();
    return a == b;
}

int PropertyBag::readInt(const QString &name, int defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    // An absent entry counts as success and gives the default; a present one must convert.
    bool good = !v.isValid();
    int result = defaultValue;
    if (v.typeId() == QMetaType::Bool) {
        // Booleans read as -1 for true and 0 for false.
        result = v.toBool() ? -1 : 0;
        good = true;
    } else if (v.isValid()) {
        const double d = v.toDouble(&good);
        // Magnitudes up to 4294967295 are accepted, so unsigned 32-bit values read as well as
        // signed ones. The double is rounded with nearbyint, which under the default mode sends a
        // half to the even side (2.5 gives 2), before being narrowed to int.
        if (good && std::abs(d) <= 2147483647.0 + 2147483648.0) {
            result = static_cast<int>(static_cast<qint64>(std::nearbyint(d)));
        } else {
            good = false;
        }
    }
    if (!good)
        result = defaultValue;
    if (ok)
        *ok = good;
    return result;
}

double PropertyBag::readDouble(const QString &name, double defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    bool good = !v.isValid();
    double result = defaultValue;
    if (v.isValid()) {
        // Conversion goes through QVariant, so numeric text such as "1.5" is accepted, while other
        // text, a font or a picture fails and returns the default.
        result = v.toDouble(&good);
        if (!good)
            result = defaultValue;
    }
    if (ok)
        *ok = good;
    return result;
}

bool PropertyBag::readBool(const QString &name, bool defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    // Absent entries succeed with the default. Any non-zero number reads as true, so -1, 1 and 0.5
    // all give true.
    bool good = true;
    bool result = defaultValue;
    if (v.typeId() == QMetaType::Bool) {
        result = v.toBool();
    } else if (isNumber(v)) {
        result = v.toDouble() != 0;
    } else if (v.typeId() == QMetaType::QString) {
        // Text must be "true" or "false" in any case, with surrounding blanks allowed. "1", "yes"
        // or other text fails and keeps the default.
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            result = true;
        else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            result = false;
        else
            good = false;
    } else if (v.isValid()) {
        good = false;
    }
    if (ok)
        *ok = good;
    return result;
}

QString PropertyBag::readString(const QString &name, const QString &defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    bool good = true;
    QString result = defaultValue;
    if (v.typeId() == QMetaType::QString)
        result = v.toString();
    else if (isNumber(v) || v.typeId() == QMetaType::Bool)
        result = v.toString();
    else if (v.isValid())
        good = false;
    if (ok)
        *ok = good;
    return result;
}

gdi::Colour PropertyBag::readColour(const QString &name, gdi::Colour defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    bool good = !v.isValid();
    gdi::Colour result = defaultValue;
    if (isNumber(v)) {
        const double d = v.toDouble();
        // Only whole numbers from -2147483648 to 4294967295 are accepted. Masking to 32 bits maps
        // a negative value onto its unsigned equal, so -1 gives 0xFFFFFFFF. Text, even numeric
        // text, and fractions fail.
        if (d >= -2147483648.0 && d <= 4294967295.0 && d == std::floor(d)) {
            result = static_cast<gdi::Colour>(static_cast<qint64>(d) & 0xFFFFFFFF);
            good = true;
        }
    }
    if (ok)
        *ok = good;
    return good ? result : defaultValue;
}

QFont PropertyBag::readFont(const QString &name, const QFont &defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    // Only a stored QFont is accepted. Absence succeeds and any other type fails, and both give
    // the default.
    const bool good = !v.isValid() || v.typeId() == QMetaType::QFont;
    if (ok)
        *ok = good;
    return v.typeId() == QMetaType::QFont ? v.value<QFont>() : defaultValue;
}

QImage PropertyBag::readPicture(const QString &name, const QImage &defaultValue, bool *ok) const
{
    const QVariant v = readProperty(name);
    const bool good = !v.isValid() || v.typeId() == QMetaType::QImage;
    if (ok)
        *ok = good;
    return v.typeId() == QMetaType::QImage ? v.value<QImage>() : defaultValue;
}

QJsonValue PropertyBag::toJson() const
{
    QJsonArray out;
    for (const Entry &e : m_entries)
        out.append(QJsonArray{e.name, valueToJson(e.value)});
    return out;
}

PropertyBag PropertyBag::fromJson(const QJsonValue &json, const QString &baseDir, QString *error)
{
    PropertyBag bag;
    QStringList bad;
    auto add = [&](const QString &name, const QJsonValue &value) {
        QVariant v;
        // An empty name or an unreadable value skips the entry and records its name, possibly
        // empty, for the error text.
        if (!name.isEmpty() && valueFromJson(value, baseDir, &v))
            bag.m_entries.push_back({name, v});
        else
            bad << name;
    };
    if (json.isArray()) {
        for (const QJsonValue &pair : json.toArray()) {
            const QJsonArray p = pair.toArray();
            // Anything but an exact [string, value] pair is skipped as malformed, including pairs
            // with extra elements.
            if (p.size() == 2 && p[0].isString())
                add(p[0].toString(), p[1]);
            else
                bad << QStringLiteral("(malformed entry)");
        }
    } else if (json.isObject()) {
        const QJsonObject o = json.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            add(it.key(), it.value());
    } else if (!json.isUndefined() && !json.isNull()) {
        bad << QStringLiteral("(properties are neither an array nor an object)");
    }
    // The error is set to an empty string when everything was read, so an earlier message does not
    // linger.
    if (error)
        *error = bad.isEmpty() ? QString() : QStringLiteral("unreadable properties: ") + bad.join(QStringLiteral(", "));
    return bag;
}

} // namespace form
