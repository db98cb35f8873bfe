/*
 * Tracks one moment, m_freeAtMs, when all bytes taken so far are paid for; take pushes it forward
 * and waitMs measures how far it lies ahead.
 */
#include "net/ratelimiter.h"

#include <cmath>

namespace net {

RateLimiter::RateLimiter(qint64 bytesPerSecond, Clock clock)
    : m_rate(qMax<qint64>(bytesPerSecond, 1)), m_clock(std::move(clock))
{
    m_timer.start();
    m_freeAtMs = double(now());
}

qint64 RateLimiter::now() const
{
    return m_clock ? m_clock() : m_timer.elapsed();
}

void RateLimiter::take(qint64 bytes)
{
    if (bytes <= 0)
        return;
    const std::lock_guard lock(m_mutex);
    // At 1000 bytes/s, taking 500 bytes at 0 ms sets 500 ms.
    m_freeAtMs = qMax(m_freeAtMs, double(now())) + double(bytes) * 1000.0 / double(m_rate);
}

qint64 RateLimiter::waitMs() const
{
    const std::lock_guard lock(m_mutex);
    return qMax<qint64>(0, qint64(std::ceil(m_freeAtMs - double(now()))));
}

} // namespace net
