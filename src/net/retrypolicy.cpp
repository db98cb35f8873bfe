#include "net/retrypolicy.h"

#include <QLocale>
#include <QtGlobal>

#include <cmath>

namespace net {

RetryPolicy::RetryPolicy(int retries, int firstDelayMs)
    : m_retries(qMax(retries, 0)), m_firstDelayMs(qBound(0, firstDelayMs, kMaxDelayMs))
{
}

bool RetryPolicy::isTransient(int errorCode, int httpStatus, bool stopped)
{
    if (stopped)
        return false;
    switch (errorCode) {
    case 2: // refused, reset, unknown host, connect time-out
        return true;
    case 3: // no answer, or an answer that is not the body
        // 206 here is a range answer that did not fit the kept bytes: the next try asks
        // for the whole body.
        return httpStatus == 0 || httpStatus == 429 || httpStatus == 206 || (httpStatus >= 500 && httpStatus <= 599);
    case 4: // the body was cut short or came too slowly
        return true;
    default:
        return false;
    }
}

qint64 RetryPolicy::retryAfterMs(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : qMin<qint64>(seconds, kMaxDelayMs / 1000 + 1) * 1000;
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    const QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text).replace(QLatin1String(" GMT"), QString()),
                                                   QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!when.isValid())
        return -1;
    QDateTime utc = when;
    utc.setTimeSpec(Qt::UTC);
    return qMax<qint64>(0, now.msecsTo(utc));
}

int RetryPolicy::delayMs(int attempt, const QByteArray &retryAfter, const QDateTime &now, double jitter) const
{
    const qint64 asked = retryAfterMs(retryAfter, now);
    if (asked >= 0)
        return int(qMin<qint64>(asked, kMaxDelayMs));
    const double backOff = qMin(double(kMaxDelayMs), m_firstDelayMs * std::pow(2.0, qBound(0, attempt - 1, 30)));
    return int(backOff / 2 + backOff / 2 * qBound(0.0, jitter, 1.0));
}

} // namespace net
