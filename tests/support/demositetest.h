#pragma once

// A fixture that serves the demo site on loopback, and checks on what a download from it left
// on disk, for the tests that fetch from the site.

#include "demoserver.h"
#include "sitemodel.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

inline QString q(const std::string &s) { return QString::fromStdString(s); }

// True when the file holds exactly size bytes of the site's deterministic content.
inline bool holdsSiteBytes(const QString &path, std::uint64_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (std::uint64_t(bytes.size()) != size)
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != demosite::fileByte(std::uint64_t(i)))
            return false;
    }
    return true;
}

// True when the file holds exactly these bytes (images are real pictures, not fileByte() content).
inline bool holdsBytes(const QString &path, const std::string &expected)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == QByteArray::fromStdString(expected);
}

// Every file under dir, relative to it, sorted.
inline QStringList filesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Serves the demo site with the given settings; m_model describes what it serves.
class DemoSiteTest : public ::testing::Test
{
protected:
    void startSite(const demosite::SiteSettings &settings = {})
    {
        m_server = std::make_unique<demosite::DemoServer>(settings);
        ASSERT_TRUE(m_server->start());
        m_root = q(m_server->root());
        m_model = std::make_unique<demosite::SiteModel>(settings);
    }

    std::unique_ptr<demosite::DemoServer> m_server;
    std::unique_ptr<demosite::SiteModel> m_model;
    QString m_root;
};

} // namespace testsupport
