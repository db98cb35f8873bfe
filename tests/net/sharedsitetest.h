#pragma once

#include "demoserver.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A fixture whose tests share one demo site, started once for the suite and reached directly.
class SharedSiteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Loopback only: a proxy from the environment must not come between.
        qputenv("no_proxy", "*");
        qputenv("NO_PROXY", "*");
        s_server = std::make_unique<demosite::DemoServer>();
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite() { s_server.reset(); }

    static QString url(const QString &path) { return QString::fromStdString(s_server->root()) + path; }

    static inline std::unique_ptr<demosite::DemoServer> s_server;
};
