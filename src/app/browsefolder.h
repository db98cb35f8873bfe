#pragma once

#include <QString>

class QWidget;

// The save-folder picker: the system's folder dialog, folders only.
namespace app {

// Title of the folder dialog.
QString browseFolderTitle(); // 选择保存目录

// Shows the folder dialog owned by owner, opened at startFolder or its nearest existing parent
// (the home folder when none exists), and returns the picked folder with a trailing "/" (the
// crawl appends names to the save folder without a separator of its own), or empty text when
// the user cancelled or picked nothing that is a local folder.
QString BrowseForFolder(QWidget *owner, const QString &startFolder = QString());

// The folder itself when it exists, else its nearest existing parent; the home folder for an
// empty or relative path or when nothing on the way exists.
QString nearestExistingFolder(const QString &path);

// path with "/" appended when it does not already end in one; empty stays empty.
QString withTrailingSeparator(const QString &path);

} // namespace app
