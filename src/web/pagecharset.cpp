/*
 * Decodes a fetched page's bytes into text. choose() picks the encoding: a UTF-8 or UTF-16
 * byte-order mark wins outright, then the Content-Type charset, then a <meta> charset in the first
 * 4096 bytes, each label kept only when net::isKnownCharset accepts it. Without any of these,
 * bytes that are valid UTF-8 read as UTF-8 and anything else as GBK. decodePage turns that choice
 * into a QString, while decodePageUtf8 makes the same choice but sends GBK pages straight to
 * UTF-8, falling back to decodePage when that fails.
 */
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
    // Tries each "charset" in turn, so one not followed by '=' is skipped; e.g. "text/html;
    // charset = \"gb2312\"" skips the spaces and '=', sees the quote and yields gb2312.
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
                // Rejects both a missing closing quote (-1) and empty quotes, letting the search
                // go on to a later "charset".
                if (end > j)
                    return text.mid(j, end - j).trimmed();
            } else {
                qsizetype end = j;
                // An unquoted value stops at the first delimiter: "charset=utf-8; x" yields
                // "utf-8".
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
    // Empty input decodes without error, so an empty page counts as UTF-8.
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
        // Without a closing '>', mid(-1) takes the rest of the scanned head as the tag.
        const QByteArray tag = head.mid(i, end < 0 ? -1 : end - i);
        // The whole tag is searched, so content="text/html; charset=gbk" works too: the unquoted
        // value ends at the closing '"'.
        const QByteArray label = charsetAfterKeyword(tag);
        if (!label.isEmpty())
            return label;
        i = head.indexOf("<meta", i + 5);
    }
    return {};
}

namespace {

// The character set a page is read in, by the rules above: a byte-order mark, else the
// first known label, else UTF-8 when the bytes are valid UTF-8, else GBK.
enum class PageEncoding { Utf8Bom, Utf16Bom, Label, Utf8, Gbk };

PageEncoding choose(const QByteArray &page, const QByteArray &contentType, QString *label)
{
    // The mark is checked before any label, so it overrides both the Content-Type and the <meta>
    // charset.
    if (page.startsWith("\xEF\xBB\xBF"))
        return PageEncoding::Utf8Bom;
    if (page.startsWith("\xFF\xFE") || page.startsWith("\xFE\xFF"))
        return PageEncoding::Utf16Bom;
    // An unknown label is skipped rather than decisive, so an unknown Content-Type label still
    // lets the <meta> one decide.
    for (const QByteArray &candidate : {charsetFromContentType(contentType), charsetFromMeta(page)}) {
        if (candidate.isEmpty())
            continue;
        const QString name = QString::fromLatin1(candidate);
        if (net::isKnownCharset(name)) {
            *label = name;
            return PageEncoding::Label;
        }
    }
    return isValidUtf8(page) ? PageEncoding::Utf8 : PageEncoding::Gbk;
}

} // namespace

QString decodePage(const QByteArray &page, const QByteArray &contentType)
{
    QString label;
    switch (choose(page, contentType, &label)) {
    case PageEncoding::Utf8Bom:
        return QString::fromUtf8(page.constData() + 3, page.size() - 3);
    case PageEncoding::Utf16Bom: {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder.decode(page);
    }
    case PageEncoding::Label:
        return net::decodeBytes(page, label);
    case PageEncoding::Utf8:
        return QString::fromUtf8(page);
    case PageEncoding::Gbk:
        break;
    }
    return net::decodeBytes(page, QStringLiteral("gbk"));
}

std::string decodePageUtf8(const QByteArray &page, const QByteArray &contentType)
{
    QString label;
    const PageEncoding encoding = choose(page, contentType, &label);
    // When decodeGbkToUtf8 returns false, decodePage decodes the page again by the same choice.
    if (encoding == PageEncoding::Gbk || (encoding == PageEncoding::Label && net::isGbkCharset(label))) {
        std::string text;
        if (net::decodeGbkToUtf8(page, text))
            return text;
    }
    return decodePage(page, contentType).toStdString();
}

} // namespace web
