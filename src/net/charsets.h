#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace net {

// Decodes a byte block in the named character set. The Chinese labels gb2312, gbk, x-gbk,
// cp936 and euc-cn all decode as GBK (a superset): pages labelled gb2312 carry GBK-only
// characters that a strict GB2312 decoder would garble. The name is matched without regard
// to case; an unknown name decodes as Latin-1, so that no byte is lost.
QString decodeBytes(const QByteArray &bytes, const QString &charset);

// True when decodeBytes knows the character set by that name.
bool isKnownCharset(const QString &charset);

// True when decodeBytes reads the name as GBK.
bool isGbkCharset(const QString &charset);

// Decodes GBK bytes straight to UTF-8, to exactly the text decodeBytes would give, without
// the round through UTF-16. Returns false (out unspecified) for bytes it does not vouch for,
// such as an invalid or unassigned sequence; the caller then decodes with decodeBytes.
bool decodeGbkToUtf8(const QByteArray &bytes, std::string &out);

} // namespace net
