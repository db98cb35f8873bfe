#pragma once

#include <QString>

class QWidget;

// The save-folder picker: the system's folder dialog, folders only.
namespace app {

// Title of the folder dialog.
QString browseFolderTitle(); // 选择保存目录

// Shows the folder dialog owned by owner and returns the picked folder with a trailing
// "/" (the crawl appends names to the save folder without a separator of its own), or
// empty text when the user cancelled or picked nothing that is a local folder.
QString BrowseForFolder(QWidget *owner);

// path with "/" appended when it does not already end in one; empty stays empty.
QString withTrailingSeparator(const QString &path);

} // namespace app
