#include "net/wininetdowns.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace net::WininetDowns {

QString FormatByteSize(double size)
{
    if (std::isnan(size))
        return QString();
    const double rounded = std::nearbyint(size); // the default rounding mode: halves to even
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return QString();
    const std::uint64_t bytes = std::uint32_t(std::int32_t(rounded));
    // Built in a small buffer: a transfer formats three sizes for every chunk it reports.
    char text[24];
    char *end = text;
    const auto putNumber = [&end](std::uint64_t value) {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            *end++ = digits[--count];
    };
    const auto putText = [&end](const char *piece) {
        while (*piece)
            *end++ = *piece++;
    };
    if (bytes < 1024) {
        putNumber(bytes);
        putText(" bytes");
        return QString::fromLatin1(text, end - text);
    }

    static const char *const units[] = {" KB", " MB", " GB"};
    int unit = 0;
    std::uint64_t scale = 1024;
    // Hundredths of the unit, truncated; move up a unit while the number has four digits.
    std::uint64_t hundredths = bytes * 100 / scale;
    while (hundredths >= 100000 && unit < 2) {
        ++unit;
        scale *= 1024;
        hundredths = bytes * 100 / scale;
    }
    putNumber(hundredths / 100);
    if (hundredths < 1000) {
        *end++ = '.';
        *end++ = char('0' + (hundredths % 100) / 10);
        *end++ = char('0' + hundredths % 10);
    } else if (hundredths < 10000) {
        *end++ = '.';
        *end++ = char('0' + (hundredths % 100) / 10);
    }
    putText(units[unit]);
    return QString::fromLatin1(text, end - text);
}

QString normalisePath(const QString &path)
{
    QString slashes = path;
    slashes.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString collapsed;
    collapsed.reserve(slashes.size());
    for (qsizetype i = 0; i < slashes.size(); ++i) {
        collapsed += slashes.at(i);
        if (slashes.at(i) == QLatin1Char('/') && i + 1 < slashes.size() && slashes.at(i + 1) == QLatin1Char('/'))
            ++i; // the pair becomes one; the scan goes on after the pair
    }
    collapsed.remove(QChar(0));
    return collapsed;
}

bool MakeDirForPath(QString &path)
{
    const bool network = path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"))
        || path.startsWith(QLatin1String("\\/")) || path.startsWith(QLatin1String("/\\"));

    path = normalisePath(path);

    if (network || !path.startsWith(QLatin1Char('/')))
        return false;

    // The part of a drive letter is played by the root: the folder part follows it.
    QString folder = path;
    if (path.contains(QLatin1Char('.')))
        folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    folder.remove(0, 1);

    if (QFileInfo(QLatin1Char('/') + folder).isDir())
        return true;
    QString growing;
    const QStringList pieces = folder.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        growing += (i == 0 ? QString() : QStringLiteral("/")) + pieces.at(i);
        const QString full = QLatin1Char('/') + growing;
        if (!QFileInfo::exists(full))
            QDir().mkdir(full);
    }
    return true;
}

} // namespace net::WininetDowns
