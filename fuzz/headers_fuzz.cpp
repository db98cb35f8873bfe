// Header parsing: any bytes as a response's header block, a status line and a Set-Cookie value.
#include "net/httprequest.h"
#include "net/httpsession.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)net::HttpRequest::parseStatus(raw.left(raw.indexOf('\n')));
    for (const auto &[name, value] : net::HttpRequest::parseHeaders(raw)) {
        if (name.isEmpty() || name.contains('\n') || value.contains('\n'))
            std::abort();
    }
    // A Set-Cookie answer of the site: stored per address, then sent back.
    static net::HttpSession session;
    const QString address = QStringLiteral("http://site.test/Code/VB/");
    session.setCookie(address, QString::fromLatin1(raw));
    (void)session.cookieText(address);
    (void)session.cookiesFor(address);
    session.clearCookies();
    return 0;
}
