/*
 * Maps the first three face names to the CJK family and then the Latin one, and the last two to
 * the Latin family and then the CJK one, in Qt's process-wide substitution table, so lookups of
 * those names fall back through each list in order.
 */
#include "ui/gdi/fontsubstitutions.h"

#include <QFont>
#include <QStringList>

namespace gdi {

void registerFontSubstitutions()
{
    const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    const QString latin = QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(QStringLiteral("宋体"), {cjk, latin});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {cjk, latin});
    QFont::insertSubstitutions(QStringLiteral("新宋体"), {cjk, latin});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {latin, cjk});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {latin, cjk});
}

} // namespace gdi
