#pragma once

#include <QString>
#include <QByteArray>
#include <ostream>

// Readable failure messages for Qt strings in GoogleTest assertions.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

namespace testsupport {

// The build folder, where tests write screenshots and scratch files.
inline QString buildDir() { return QStringLiteral(TARVO_BUILD_DIR); }
inline QString sourceDir() { return QStringLiteral(TARVO_SOURCE_DIR); }

} // namespace testsupport
