#pragma once

#include <QString>

namespace net::WininetDowns {

// Short size text for a byte count, as the status line shows sizes and speeds:
// "0 bytes", "532 bytes", "1.29 KB", "2.76 MB", "1.00 GB" (three significant digits,
// truncated; a unit is chosen so that the number stays below 1000). The count is rounded
// to the nearest 32-bit signed integer (halves to even) and read as unsigned 32 bits, so
// -1 gives "3.99 GB"; a size outside the 32-bit signed range, or not a number, gives "".
QString FormatByteSize(double size);

// The path in normal form: every "\" becomes "/", then every pair of "/" becomes one "/" in
// one pass from left to right (so three in a row become two), then NUL characters are
// removed. Whatever names a folder or a file the program writes goes through it, so that a
// path typed with "\" means one place.
QString normalisePath(const QString &path);

// Normalises path in place (normalisePath) and makes sure the folder it names exists.
// A relative path, or one that began with two separators (a network path), is refused:
// false, nothing created. A path that contains a "." anywhere is taken as a file path whose
// folder ends at its last "/"; a path without a dot is taken as a folder as a whole.
// Missing folders are created from the root down; a creation that fails is ignored (the
// caller learns of it when it opens the file). Returns true for every absolute path.
bool MakeDirForPath(QString &path);

} // namespace net::WininetDowns
