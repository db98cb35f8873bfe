/*
 * Implements the shared font object. Each setter compares with the stored attribute and stores and
 * emits FontChanged only on a real change. assign and toQFont translate from and to a QFont. Bold
 * is read from the weight and setBold writes the weight, so both attributes live in m_weight.
 */
#include "ui/form/stdfont.h"

namespace form {

StdFont::StdFont(QObject *parent)
    : QObject(parent)
{
}

StdFont::StdFont(const QFont &font, QObject *parent)
    : QObject(parent)
{
    assign(font);
}

FontRef StdFont::clone() const
{
    // Fields are copied directly into a parentless object, so no FontChanged is emitted and the
    // copy shares nothing with this one.
    FontRef copy = FontRef::create();
    copy->m_name = m_name;
    copy->m_size = m_size;
    copy->m_italic = m_italic;
    copy->m_underline = m_underline;
    copy->m_strikethrough = m_strikethrough;
    copy->m_weight = m_weight;
    copy->m_charset = m_charset;
    return copy;
}

void StdFont::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit FontChanged(QStringLiteral("Name"));
}

void StdFont::setSize(double points)
{
    // Non-positive sizes are ignored without a signal.
    if (points == m_size || points <= 0)
        return;
    m_size = points;
    emit FontChanged(QStringLiteral("Size"));
}

void StdFont::setBold(bool bold)
{
    // Compared through the weight, so setBold(true) on weight 600 changes nothing, and the signal
    // names Bold, not Weight.
    if (bold == Bold())
        return;
    m_weight = bold ? 700 : 400;
    emit FontChanged(QStringLiteral("Bold"));
}

void StdFont::setItalic(bool italic)
{
    if (italic == m_italic)
        return;
    m_italic = italic;
    emit FontChanged(QStringLiteral("Italic"));
}

void StdFont::setUnderline(bool underline)
{
    if (underline == m_underline)
        return;
    m_underline = underline;
    emit FontChanged(QStringLiteral("Underline"));
}

void StdFont::setStrikethrough(bool strikethrough)
{
    if (strikethrough == m_strikethrough)
        return;
    m_strikethrough = strikethrough;
    emit FontChanged(QStringLiteral("Strikethrough"));
}

void StdFont::setWeight(int weight)
{
    // Clamped before comparing, so 1200 on a font already at 1000 emits nothing.
    weight = qBound(1, weight, 1000);
    if (weight == m_weight)
        return;
    m_weight = weight;
    emit FontChanged(QStringLiteral("Weight"));
}

void StdFont::setCharset(int charset)
{
    if (charset == m_charset)
        return;
    m_charset = charset;
    emit FontChanged(QStringLiteral("Charset"));
}

void StdFont::assign(const QFont &font)
{
    setName(font.family());
    // A pixel-sized QFont reports a non-positive point size and leaves the size as it was. The
    // character set is never taken from a QFont.
    if (font.pointSizeF() > 0)
        setSize(font.pointSizeF());
    setWeight(font.weight());
    setItalic(font.italic());
    setUnderline(font.underline());
    setStrikethrough(font.strikeOut());
}

QFont StdFont::toQFont() const
{
    QFont font(m_name);
    font.setPointSizeF(m_size);
    font.setWeight(static_cast<QFont::Weight>(m_weight));
    font.setItalic(m_italic);
    font.setUnderline(m_underline);
    font.setStrikeOut(m_strikethrough);
    return font;
}

} // namespace form
