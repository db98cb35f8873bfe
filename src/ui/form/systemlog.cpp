/*
 * Sends one error line, "source: message" in UTF-8, to syslog under the user facility.
 */
#include "ui/form/systemlog.h"

#include <syslog.h>

namespace form {

void logSystemError(const QString &source, const QString &message)
{
    const QByteArray entry = (source + QLatin1String(": ") + message).toUtf8();
    // Passing the entry through "%s" keeps percent signs in the message from being read as format
    // directives.
    syslog(LOG_USER | LOG_ERR, "%s", entry.constData());
}

} // namespace form
