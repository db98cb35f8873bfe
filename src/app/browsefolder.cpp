#include "app/browsefolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace app {

QString browseFolderTitle()
{
    return QStringLiteral(u"选择保存目录");
}

QString BrowseForFolder(QWidget *owner)
{
    const QString picked = QFileDialog::getExistingDirectory(
        owner, browseFolderTitle(), QString(), QFileDialog::ShowDirsOnly);
    // Only a file-system folder counts; anything else is treated like a cancel.
    if (picked.isEmpty() || !QFileInfo(picked).isDir())
        return QString();
    return withTrailingSeparator(QDir::fromNativeSeparators(picked));
}

QString withTrailingSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace app
