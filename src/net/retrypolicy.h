#pragma once

#include <QByteArray>
#include <QDateTime>

namespace net {

// When a failed transfer is tried again, and after how long. A transient failure (the server
// could not be reached, no answer, a body cut short or too slow, HTTP 5xx or 429) is retried
// up to retries() times; every other failure (another 4xx, a file that cannot be written, a
// bound of the run, a stop) never is. The waits grow exponentially from the first delay, with
// random jitter so that many clients do not come back in step, up to kMaxDelayMs; a server's
// Retry-After (seconds or an HTTP date) replaces the back-off, up to the same cap.
class RetryPolicy
{
public:
    static constexpr int kMaxDelayMs = 60 * 1000;

    RetryPolicy() = default;
    RetryPolicy(int retries, int firstDelayMs);

    int retries() const { return m_retries; }
    int firstDelayMs() const { return m_firstDelayMs; }

    // Whether a transfer that failed with this error code (WininetDown's Error codes) after an
    // answer with this HTTP status (0: none) is worth another try. stopped: ended by a stop.
    static bool isTransient(int errorCode, int httpStatus, bool stopped);

    // The wait before retry number attempt (from 1). retryAfter: the answer's Retry-After
    // header, empty when none; now: the time it is read against. jitter: a number in [0, 1)
    // that picks the wait between half the back-off and the whole of it.
    int delayMs(int attempt, const QByteArray &retryAfter, const QDateTime &now, double jitter) const;

    // Retry-After in milliseconds: delay-seconds or an HTTP date; -1 when it is neither.
    static qint64 retryAfterMs(const QByteArray &value, const QDateTime &now);

private:
    int m_retries = 0;
    int m_firstDelayMs = 1000;
};

} // namespace net
