#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>
#include <mutex>

namespace net {

// A cap on the rate at which body bytes are taken in, shared by every transfer and page load
// that holds it, so that it caps a whole run. Readers record what they took (take) and wait
// waitMs() before taking more; the average over the run then stays at the rate. Idle time
// earns no credit, so a run that was idle does not burst afterwards.
//
// Thread-safe: pages are read on worker threads while the transfers run on the crawl's.
class RateLimiter
{
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    // bytesPerSecond below 1 is taken as 1. clock: for tests; a monotonic clock by default.
    explicit RateLimiter(qint64 bytesPerSecond, Clock clock = {});

    qint64 rate() const { return m_rate; }
    void take(qint64 bytes);
    // Milliseconds until the next byte may be taken; 0 when it may be now.
    qint64 waitMs() const;

private:
    qint64 now() const;

    qint64 m_rate;
    Clock m_clock;
    QElapsedTimer m_timer;
    mutable std::mutex m_mutex;
    double m_freeAtMs = 0; // the bytes taken so far are paid for at this time
};

} // namespace net
