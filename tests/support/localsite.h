#pragma once

// A small site of a test's own on loopback: every request goes to one handler, so a test can
// serve hostile answers (any status, headers or bytes) and see what was asked.

#include <httplib.h>

#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

class LocalSite
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &, const QString &root)>;
    using Pages = std::function<QString(const std::string &path, const QString &root)>;

    explicit LocalSite(Handler handler) : m_handler(std::move(handler))
    {
        m_server.set_tcp_nodelay(true);
        // A client that keeps its connection open must not hold the site's end for long.
        m_server.set_keep_alive_timeout(1);
        m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            m_handler(request, response, root());
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalSite()
    {
        m_server.stop();
        m_thread.join();
    }
    LocalSite(const LocalSite &) = delete;
    LocalSite &operator=(const LocalSite &) = delete;

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Pages from a function of the path, in UTF-8 inside <html><body>; an empty text serves a
    // few bytes as a file instead.
    static Handler pages(Pages pages)
    {
        return [pages = std::move(pages)](const httplib::Request &request, httplib::Response &response,
                                          const QString &root) {
            const QString page = pages(request.path, root);
            if (page.isEmpty())
                response.set_content("bytes of " + request.path, "application/octet-stream");
            else
                response.set_content(("<html><body>" + page + "</body></html>").toStdString(), "text/html; charset=utf-8");
        };
    }

private:
    Handler m_handler;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// A resource linked twice in a row, as a listing page links it.
inline QString linkPair(const QString &href, const QString &title)
{
    return QStringLiteral("<a href=\"%1\" title=\"x\">x</a><a href=\"%1\" title=\"%2\">x</a>\n")
        .arg(href, title.toHtmlEscaped());
}

} // namespace testsupport
