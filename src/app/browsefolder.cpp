#include "app/browsefolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace app {

QString browseFolderTitle()
{
    return QStringLiteral(u"选择保存目录");
}

QString nearestExistingFolder(const QString &path)
{
    const QString native = QDir::fromNativeSeparators(path);
    if (native.isEmpty() || !QDir::isAbsolutePath(native))
        return QDir::homePath();
    QString folder = QDir::cleanPath(native);
    // Each step removes one name, so the walk ends at "/" at the latest.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

QString BrowseForFolder(QWidget *owner, const QString &startFolder)
{
    const QString picked = QFileDialog::getExistingDirectory(
        owner, browseFolderTitle(), nearestExistingFolder(startFolder), QFileDialog::ShowDirsOnly);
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
