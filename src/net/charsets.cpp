#include "net/charsets.h"

#include <QStringDecoder>

namespace net {

namespace {

QByteArray decoderName(const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    if (name == QLatin1String("gb2312") || name == QLatin1String("gbk")
        || name == QLatin1String("x-gbk") || name == QLatin1String("cp936")
        || name == QLatin1String("euc-cn"))
        return "GBK";
    return name.toLatin1();
}

} // namespace

bool isKnownCharset(const QString &charset)
{
    const QByteArray name = decoderName(charset);
    return !name.isEmpty() && QStringDecoder(name.constData()).isValid();
}

QString decodeBytes(const QByteArray &bytes, const QString &charset)
{
    const QByteArray name = decoderName(charset);
    QStringDecoder decoder(name.constData());
    if (name.isEmpty() || !decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace net
