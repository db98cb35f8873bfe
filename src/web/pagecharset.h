#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Turning a fetched page into text, as a browser does: the charset of the HTTP
// Content-Type first, then a byte-order mark, then a <meta> charset declaration near the
// top of the page; without any, UTF-8 when the bytes are valid UTF-8, else GBK (the site's
// own encoding). Labels are mapped as the transfer engine maps them (gb2312 reads as GBK).
namespace web {

// The charset parameter of a Content-Type value ("text/html; charset=gb2312" -> "gb2312");
// empty when there is none.
QByteArray charsetFromContentType(const QByteArray &contentType);

// The charset a <meta charset=...> or <meta http-equiv="Content-Type" content="...;
// charset=..."> declares within the first bytes of the page; empty when none.
QByteArray charsetFromMeta(const QByteArray &page);

// The page's text, decoded by the rules above.
QString decodePage(const QByteArray &page, const QByteArray &contentType);

// The same text in UTF-8, as the parser takes it; a GBK page is decoded straight to UTF-8.
std::string decodePageUtf8(const QByteArray &page, const QByteArray &contentType);

} // namespace web
