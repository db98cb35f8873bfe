#include "web/pagecharset.h"

#include "net/charsets.h"

#include <QStringDecoder>

namespace web {

namespace {

// How far into the page a <meta> charset declaration is looked for.
constexpr qsizetype kMetaScanBytes = 4096;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value after "charset" in text (already lower case), up to a delimiter; empty when
// there is none.
QByteArray charsetAfterKeyword(const QByteArray &text)
{
    qsizetype i = text.indexOf("charset");
    while (i >= 0) {
        qsizetype j = i + 7;
        while (j < text.size() && isSpace(text[j]))
            ++j;
        if (j < text.size() && text[j] == '=') {
            ++j;
            while (j < text.size() && isSpace(text[j]))
                ++j;
            if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
                const char quote = text[j++];
                const qsizetype end = text.indexOf(quote, j);
                if (end > j)
                    return text.mid(j, end - j).trimmed();
            } else {
                qsizetype end = j;
                while (end < text.size() && !isSpace(text[end]) && text[end] != ';'
                       && text[end] != '"' && text[end] != '\'' && text[end] != '>' && text[end] != '/')
                    ++end;
                if (end > j)
                    return text.mid(j, end - j);
            }
        }
        i = text.indexOf("charset", i + 7);
    }
    return {};
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QByteArray charsetFromContentType(const QByteArray &contentType)
{
    return charsetAfterKeyword(contentType.toLower());
}

QByteArray charsetFromMeta(const QByteArray &page)
{
    const QByteArray head = page.left(kMetaScanBytes).toLower();
    qsizetype i = head.indexOf("<meta");
    while (i >= 0) {
        const qsizetype end = head.indexOf('>', i);
        const QByteArray tag = head.mid(i, end < 0 ? -1 : end - i);
        const QByteArray label = charsetAfterKeyword(tag);
        if (!label.isEmpty())
            return label;
        i = head.indexOf("<meta", i + 5);
    }
    return {};
}

QString decodePage(const QByteArray &page, const QByteArray &contentType)
{
    // A byte-order mark outranks every label, as in browsers.
    if (page.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(page.constData() + 3, page.size() - 3);
    if (page.startsWith("\xFF\xFE") || page.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder.decode(page);
    }
    for (const QByteArray &label : {charsetFromContentType(contentType), charsetFromMeta(page)}) {
        if (label.isEmpty())
            continue;
        const QString name = QString::fromLatin1(label);
        if (net::isKnownCharset(name))
            return net::decodeBytes(page, name);
    }
    if (isValidUtf8(page))
        return QString::fromUtf8(page);
    return net::decodeBytes(page, QStringLiteral("gbk"));
}

} // namespace web
