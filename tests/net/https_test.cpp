/*
 * Checks that a download over TLS succeeds only when the environment names the server's own
 * certificate as the CA bundle. ScopedEnv sets or clears one variable and puts back its earlier
 * state when it goes out of scope. HttpsServer makes a self-signed certificate with the openssl
 * program, serves a 2500-byte body from a TLS server on its own thread, and stops that thread on
 * destruction. The test turns proxies off, then for each case points only the named variable at
 * the certificate, runs a WininetDown transfer with an empty pump, and compares the recorded
 * events, the result and the saved file.
 */
#include "net/wininetdown.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using net::WininetDown;

namespace {

// Sets (or, with an empty value, removes) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        // An empty value means unset, so a case can clear a variable that the process environment
        // already had.
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    }
    // Restores the value saved at construction, or removes the variable if it was not set then;
    // m_old alone could not tell an unset variable from one set to empty.
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A TLS server on loopback with a certificate made for 127.0.0.1 on the spot, trusted by
// nobody until a test names it as the CA bundle.
class HttpsServer
{
public:
    explicit HttpsServer(const QString &folder)
        : m_cert(folder + "/cert.pem"), m_key(folder + "/key.pem")
    {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", m_key, "-out", m_cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1"});
        // Allows twenty seconds for key and certificate generation; on failure m_server stays
        // null, so isRunning reports false and the test stops with its message.
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            return;
        m_server = std::make_unique<httplib::SSLServer>(m_cert.toLocal8Bit().constData(), m_key.toLocal8Bit().constData());
        // A server that could not load the certificate or key gets no route and no thread, so
        // isRunning stays false.
        if (!m_server->is_valid())
            return;
        m_server->Get("/file.bin", [](const httplib::Request &, httplib::Response &response) {
            response.set_content(std::string(2500, 'z'), "application/octet-stream");
        });
        // bind_to_any_port picks a free port; zero or below means binding failed, and then no
        // thread is started.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return;
        // listen_after_bind blocks on this thread until stop is called from the destructor.
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // Waits up to 200 rounds of 10 ms, about two seconds, so the first request does not arrive
        // before the listener is up.
        for (int i = 0; i < 200 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~HttpsServer()
    {
        // Only a started thread needs stopping; stop must come before join, since join would
        // otherwise wait on the blocking listen.
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    bool isRunning() const { return m_server && m_server->is_running(); }
    QString root() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString certificate() const { return m_cert; }

private:
    QString m_cert;
    QString m_key;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(Https, SavesTheBodyOnlyFromAServerWhoseCertificateIsTrusted)
{
    // Loopback traffic must not be routed to a proxy from the environment; both spellings are set
    // because either may be read.
    const ScopedEnv noProxy("no_proxy", "*");
    const ScopedEnv noProxyUpper("NO_PROXY", "*");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HttpsServer server(dir.path());
    ASSERT_TRUE(server.isRunning()) << "the openssl program made no certificate, or the TLS server did not start";

    const struct {
        const char *variable; // names the server's certificate as the CA bundle; none when null
        bool result;
        QStringList events;
    } cases[] = {
        {"CURL_CA_BUNDLE", true, {"S1", "S2", "S3", "S4", "S5", "P1024/2500", "S5", "P2048/2500", "S5", "P2500/2500", "S6", "End1"}},
        {"SSL_CERT_FILE", true, {"S1", "S2", "S3", "S4", "S5", "P1024/2500", "S5", "P2048/2500", "S5", "P2500/2500", "S6", "End1"}},
        {nullptr, false, {"S1", "S2", "E2"}}, // an unknown certificate is no server to talk to
    };
    for (const auto &c : cases) {
        const QByteArray cert = QFile::encodeName(server.certificate());
        // Each case sets only its own variable and clears the other, so the null case runs with
        // neither and the certificate is trusted by nobody.
        const ScopedEnv bundle("CURL_CA_BUNDLE", c.variable && !qstrcmp(c.variable, "CURL_CA_BUNDLE") ? cert : QByteArray());
        const ScopedEnv certFile("SSL_CERT_FILE", c.variable && !qstrcmp(c.variable, "SSL_CERT_FILE") ? cert : QByteArray());
        WininetDown wd;
        wd.setPump([] {});
        QStringList events;
        QObject::connect(&wd, &WininetDown::Status, [&](qint32 s) { events << QStringLiteral("S%1").arg(s); });
        QObject::connect(&wd, &WininetDown::Progress, [&](double size, double done, double) {
            events << QStringLiteral("P%1/%2").arg(qint64(done)).arg(qint64(size));
        });
        QObject::connect(&wd, &WininetDown::Error, [&](qint32 e) { events << QStringLiteral("E%1").arg(e); });
        QObject::connect(&wd, &WininetDown::DownloadEnd, [&](bool ok) { events << QStringLiteral("End%1").arg(int(ok)); });
        // A separate target per case, so one case's file cannot satisfy another's check.
        const QString target = dir.path() + "/" + (c.variable ? c.variable : "none") + ".bin";
        wd.setURL(server.root() + "/file.bin");
        wd.setFilename(target);
        EXPECT_EQ(wd.DownloadToFile(), c.result) << (c.variable ? c.variable : "untrusted");
        EXPECT_EQ(events, c.events) << (c.variable ? c.variable : "untrusted");
        QFile file(target);
        // A missing file reads as "missing", which proves that a failed case left no file at its
        // target.
        EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing"),
                  c.result ? QByteArray(2500, 'z') : QByteArray("missing"));
    }
}

} // namespace
