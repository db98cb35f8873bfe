#include "net/ratelimiter.h"

#include <gtest/gtest.h>

TEST(RateLimiter, BytesTakenArePaidForInTimeAndIdleTimeEarnsNoCredit)
{
    qint64 now = 1000;
    net::RateLimiter limiter(1000, [&now] { return now; }); // 1000 bytes per second
    EXPECT_EQ(limiter.waitMs(), 0);
    limiter.take(500);
    EXPECT_EQ(limiter.waitMs(), 500);
    limiter.take(250); // taken before the wait was over: it adds up
    EXPECT_EQ(limiter.waitMs(), 750);
    now += 700;
    EXPECT_EQ(limiter.waitMs(), 50);
    now += 50;
    EXPECT_EQ(limiter.waitMs(), 0);
    // A long idle time is no licence for a burst.
    now += 60000;
    limiter.take(100);
    EXPECT_EQ(limiter.waitMs(), 100);
    limiter.take(0);
    limiter.take(-5);
    EXPECT_EQ(limiter.waitMs(), 100);
    EXPECT_EQ(net::RateLimiter(0).rate(), 1);
}
