#include "net/retrypolicy.h"

#include <gtest/gtest.h>

using net::RetryPolicy;

TEST(RetryPolicy, OnlyTransientFailuresAreRetried)
{
    const struct {
        int error;
        int status;
        bool stopped;
        bool transient;
    } cases[] = {
        {2, 0, false, true},    // refused, reset, time-out
        {3, 0, false, true},    // no answer
        {3, 500, false, true},  {3, 503, false, true}, {3, 429, false, true},
        {3, 206, false, true},  // a range answer that did not fit: the next try asks for the whole
        {3, 404, false, false}, {3, 403, false, false}, {3, 400, false, false},
        {3, 200, false, false}, // an empty body
        {3, 304, false, false},
        {4, 200, false, true},  // cut short or too slow
        {4, 200, true, false},  // stopped
        {2, 0, true, false},
        {1, 0, false, false},   {5, 200, false, false}, {6, 200, false, false}, {7, 200, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RetryPolicy::isTransient(c.error, c.status, c.stopped), c.transient) << c.error << ' ' << c.status;
}

TEST(RetryPolicy, BackOffDoublesWithJitterUpToTheCapAndRetryAfterReplacesIt)
{
    const RetryPolicy policy(5, 1000);
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-13T08:00:00Z"), Qt::ISODate);
    // Jitter picks between half the back-off and the whole of it.
    EXPECT_EQ(policy.delayMs(1, {}, now, 0.0), 500);
    EXPECT_EQ(policy.delayMs(1, {}, now, 0.999999), 999);
    EXPECT_EQ(policy.delayMs(2, {}, now, 0.0), 1000);
    EXPECT_EQ(policy.delayMs(3, {}, now, 0.5), 3000);
    EXPECT_EQ(policy.delayMs(30, {}, now, 0.999999), RetryPolicy::kMaxDelayMs - 1);
    EXPECT_EQ(policy.delayMs(1000, {}, now, 0.0), RetryPolicy::kMaxDelayMs / 2);

    const struct {
        const char *retryAfter;
        int delayMs;
    } cases[] = {
        {"0", 0},
        {"7", 7000},
        {" 2 ", 2000},
        {"86400", RetryPolicy::kMaxDelayMs}, // capped
        {"99999999999999999999", 500},       // not a number: back-off
        {"-3", 500},
        {"soon", 500},
        {"Sun, 13 Dec 2026 08:00:05 GMT", 5000},
        {"Sun, 13 Dec 2026 07:00:00 GMT", 0}, // in the past
        {"Mon, 14 Dec 2026 08:00:00 GMT", RetryPolicy::kMaxDelayMs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(policy.delayMs(1, c.retryAfter, now, 0.0), c.delayMs) << c.retryAfter;
    // No retries, no first delay below zero.
    EXPECT_EQ(RetryPolicy(-1, -5).retries(), 0);
    EXPECT_EQ(RetryPolicy(-1, -5).firstDelayMs(), 0);
}
