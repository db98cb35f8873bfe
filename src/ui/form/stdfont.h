#pragma once

#include <QFont>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace form {

class StdFont;
// A font object is shared by reference between a control and its parts.
using FontRef = QSharedPointer<StdFont>;

// The font object of the controls: face name, size in points, bold, italic, underline,
// strike-through, weight and character set. Every change of an attribute emits FontChanged
// with the attribute's name, synchronously, so that the controls that share the object repaint.
// Setting an attribute to its current value emits nothing. Bold and Weight are tied: Bold is
// Weight >= 550, setting Bold sets Weight to 700 or 400.
class StdFont : public QObject
{
    Q_OBJECT
public:
    explicit StdFont(QObject *parent = nullptr);
    explicit StdFont(const QFont &font, QObject *parent = nullptr);

    static FontRef create(const QFont &font = QFont()) { return FontRef::create(font); }
    FontRef clone() const;

    QString Name() const { return m_name; }
    void setName(const QString &name);
    double Size() const { return m_size; }
    void setSize(double points);
    bool Bold() const { return m_weight >= 550; }
    void setBold(bool bold);
    bool Italic() const { return m_italic; }
    void setItalic(bool italic);
    bool Underline() const { return m_underline; }
    void setUnderline(bool underline);
    bool Strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool strikethrough);
    int Weight() const { return m_weight; }
    void setWeight(int weight);
    int Charset() const { return m_charset; }
    void setCharset(int charset);

    // All attributes from a Qt font (one FontChanged per changed attribute), and back.
    void assign(const QFont &font);
    QFont toQFont() const;

signals:
    void FontChanged(const QString &propertyName);

private:
    QString m_name = QStringLiteral("宋体");
    double m_size = 9;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    int m_weight = 400;
    int m_charset = 134;
};

} // namespace form
