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
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");

    static const char *const units[] = {"KB", "MB", "GB"};
    int unit = 0;
    std::uint64_t scale = 1024;
    // Hundredths of the unit, truncated; move up a unit while the number has four digits.
    std::uint64_t hundredths = bytes * 100 / scale;
    while (hundredths >= 100000 && unit < 2) {
        ++unit;
        scale *= 1024;
        hundredths = bytes * 100 / scale;
    }
    QString number;
    if (hundredths < 1000)
        number = QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    else if (hundredths < 10000)
        number = QStringLiteral("%1.%2").arg(hundredths / 100).arg((hundredths % 100) / 10);
    else
        number = QString::number(hundredths / 100);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

bool MakeDirForPath(QString &path)
{
    const bool network = path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"))
        || path.startsWith(QLatin1String("\\/")) || path.startsWith(QLatin1String("/\\"));

    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString collapsed;
    collapsed.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        collapsed += path.at(i);
        if (path.at(i) == QLatin1Char('/') && i + 1 < path.size() && path.at(i + 1) == QLatin1Char('/'))
            ++i; // the pair becomes one; the scan goes on after the pair
    }
    collapsed.remove(QChar(0));
    path = collapsed;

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
