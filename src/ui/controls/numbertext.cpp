#include "ui/controls/numbertext.h"

#include <cmath>

namespace controls {

QString numberText(double value)
{
    if (value == 0.0) // also -0, which the runtime prints as 0
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Qt's 'G' form is locale-independent and matches the runtime's layout exactly.
    return QString::number(value, 'G', 15);
}

double numberPrefix(const QString &text)
{
    // Collect the accepted characters first, so blanks inside the number cost nothing.
    QByteArray number;
    bool seenDigit = false, seenPoint = false, seenExponent = false, exponentDigit = false;
    bool signAllowed = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c == u'+' || c == u'-') {
            if (!signAllowed)
                break;
            number.append(char(c));
            signAllowed = false;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            number.append(char(c));
            signAllowed = false;
            if (seenExponent)
                exponentDigit = true;
            else
                seenDigit = true;
            continue;
        }
        if (c == u'.' && !seenPoint && !seenExponent) {
            number.append('.');
            seenPoint = true;
            signAllowed = false;
            continue;
        }
        if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && seenDigit && !seenExponent) {
            number.append('e');
            seenExponent = true;
            signAllowed = true;
            continue;
        }
        break;
    }
    if (!seenDigit)
        return 0.0;
    if (seenExponent && !exponentDigit) {
        // "12E" or "12E-": the exponent never started, the number is what came before it.
        number.truncate(number.indexOf('e'));
    }
    bool ok = false;
    const double result = number.toDouble(&ok);
    if (!ok) // out of range: keep the sign, give the largest magnitude instead of failing
        return number.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
    return result;
}

} // namespace controls
