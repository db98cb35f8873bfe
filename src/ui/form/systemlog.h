#pragma once

#include <QString>

namespace form {

// The toolkit's one channel for failures that no window shows: one line to the system log
// (the platform's application event log). The frame's error log and the subclassing engine's
// message boxes show their failures to the user as well; they log here first.
void logSystemError(const QString &source, const QString &message);

} // namespace form
