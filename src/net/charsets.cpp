#include "net/charsets.h"

#include <QStringDecoder>

#include <memory>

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

// The character of every two-byte GBK sequence, as the GBK decoder reads it, 0 where the
// sequence is not a plain character of its own (invalid, unassigned, or read otherwise).
// Learnt once from the decoder itself, so both ways give the same text.
class GbkTable
{
public:
    static constexpr int kLeads = 0xFE - 0x81 + 1;  // lead bytes 0x81..0xFE
    static constexpr int kTrails = 0xFE - 0x40 + 1; // trail bytes 0x40..0xFE

    GbkTable() : m_pairs(std::make_unique<char16_t[]>(kLeads * kTrails))
    {
        QStringDecoder decoder("GBK");
        if (!decoder.isValid())
            return;
        // ASCII must read as itself.
        QByteArray ascii(0x80, '\0');
        for (int b = 0; b < 0x80; ++b)
            ascii[b] = char(b);
        const QString asciiText = decoder.decode(ascii);
        if (asciiText.size() != 0x80)
            return;
        for (int b = 0; b < 0x80; ++b) {
            if (asciiText.at(b).unicode() != b)
                return;
        }
        // Every pair, each followed by a line feed that no pair can swallow (trails are 0x40
        // and up), decoded at once.
        QByteArray probe;
        probe.reserve(kLeads * kTrails * 3);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                probe += char(lead);
                probe += char(trail);
                probe += '\n';
            }
        }
        QStringDecoder pairDecoder("GBK");
        const QString text = pairDecoder.decode(probe);
        qsizetype at = 0;
        for (int i = 0; i < kLeads * kTrails; ++i) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
            if (end < 0)
                return; // not the shape expected: vouch for nothing
            const char16_t c = text.at(at).unicode();
            if (end - at == 1 && c >= 0x80 && c != 0xFFFD && !QChar::isSurrogate(c))
                m_pairs[i] = c;
            at = end + 1;
        }
        m_valid = at == text.size();
    }

    // The character of the pair, 0 when the table does not vouch for it.
    char16_t at(unsigned char lead, unsigned char trail) const
    {
        if (!m_valid || lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE)
            return 0;
        return m_pairs[(lead - 0x81) * kTrails + (trail - 0x40)];
    }

    bool isValid() const { return m_valid; }

private:
    std::unique_ptr<char16_t[]> m_pairs; // zero-initialised
    bool m_valid = false;
};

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

bool isGbkCharset(const QString &charset)
{
    return decoderName(charset) == "GBK";
}

bool decodeGbkToUtf8(const QByteArray &bytes, std::string &out)
{
    static const GbkTable table;
    if (!table.isValid())
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    // Two bytes give at most three: one sizing, then plain stores.
    out.resize(size_t(size) + size_t(size) / 2 + 1);
    char *const begin = out.data();
    char *to = begin;
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            *to++ = char(b);
            ++i;
            continue;
        }
        if (i + 1 >= size)
            return false;
        const char16_t c = table.at(b, data[i + 1]);
        if (c == 0)
            return false;
        if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
        } else {
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *to++ = char(0x80 | (c & 0x3F));
        i += 2;
    }
    out.resize(size_t(to - begin));
    return true;
}

} // namespace net
