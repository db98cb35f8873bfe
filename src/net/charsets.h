#pragma once

#include <QByteArray>
#include <QString>

namespace net {

// Decodes a byte block in the named character set. The Chinese labels gb2312, gbk, x-gbk,
// cp936 and euc-cn all decode as GBK (a superset): pages labelled gb2312 carry GBK-only
// characters that a strict GB2312 decoder would garble. The name is matched without regard
// to case; an unknown name decodes as Latin-1, so that no byte is lost.
QString decodeBytes(const QByteArray &bytes, const QString &charset);

// True when decodeBytes knows the character set by that name.
bool isKnownCharset(const QString &charset);

} // namespace net
