/*
 * Writes a body to a randomly named sibling file, then renames it over the target, keeps it for a
 * later append, or unlinks it. open or adopt sets m_fd, m_path and a 64 KiB buffer. write fills
 * the buffer and flush empties it. Once m_failed is set, every later write and flush fails.
 */
#include "net/tempfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

// Writes go through a buffer this large, so small chunks cost no system call each.
constexpr size_t kBufferSize = 64 * 1024;
// A file name is at most this many bytes on the file systems we write to.
constexpr qsizetype kMaxNameBytes = 255;
// Names tried before open gives up, when each one already exists.
constexpr int kAttempts = 100;

// "name.XXXXXXXX.part": the target's name (shortened to fit, at a character boundary) with a
// random tag, so that a leftover is recognisable and never collides.
QByteArray uniqueName(const QByteArray &target)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray stem = target.mid(slash + 1);
    // The tag is a dot and eight random characters, and with ".part" it takes 14 bytes, so at most
    // 241 bytes of the stem are kept.
    QByteArray tag(9, '.');
    for (qsizetype i = 1; i < tag.size(); ++i)
        tag[i] = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
    tag += ".part";
    qsizetype keep = qMin(stem.size(), kMaxNameBytes - tag.size());
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut never splits a character.
    while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem.at(keep)) & 0xC0) == 0x80)
        --keep;
    stem.truncate(keep);
    // With no slash, slash is -1: the whole target is the stem and nothing precedes it.
    return target.left(slash + 1) + stem + tag;
}

} // namespace

TempFile::TempFile(const QString &target)
    : m_target(QFile::encodeName(target))
{
}

TempFile::~TempFile()
{
    discard();
}

QString TempFile::path() const
{
    return QFile::decodeName(m_path);
}

bool TempFile::open()
{
    for (int attempt = 0; attempt < kAttempts && m_fd < 0; ++attempt) {
        const QByteArray name = uniqueName(m_target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_path = name;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (m_fd < 0)
        return false;
    // Not zeroed: every byte is written before it is read.
    m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return true;
}

bool TempFile::adopt(const QString &path, qint64 size)
{
    if (m_fd >= 0)
        return false;
    const QByteArray name = QFile::encodeName(path);
    // No O_CREAT: the file must already exist, and O_APPEND puts new bytes after the kept ones.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != size) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = name;
    m_size = size;
    m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return true;
}

QString TempFile::keep()
{
    if (m_fd < 0)
        return QString();
    const bool written = flush();
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!written || !closed) {
        discard();
        return QString();
    }
    const QString kept = path();
    // Clearing the path keeps discard, which the destructor runs, from unlinking the kept file.
    m_path.clear();
    return kept;
}

bool TempFile::flush()
{
    size_t done = 0;
    while (!m_failed && done < m_used) {
        const ssize_t wrote = ::write(m_fd, m_buffer.get() + done, m_used - done);
        // EINTR retries; zero or another error marks the file failed, which ends the loop.
        if (wrote > 0)
            done += size_t(wrote);
        else if (wrote < 0 && errno == EINTR)
            continue;
        else
            m_failed = true;
    }
    // The buffer counts as empty even after a failure; m_failed then blocks all later writes.
    m_used = 0;
    return !m_failed;
}

bool TempFile::write(const char *data, qint64 count)
{
    if (m_fd < 0 || m_failed || count < 0)
        return false;
    m_size += count;
    while (count > 0) {
        // A full buffer is written out before more is copied in.
        if (m_used == kBufferSize && !flush())
            return false;
        const size_t part = qMin(size_t(count), kBufferSize - m_used);
        std::memcpy(m_buffer.get() + m_used, data, part);
        m_used += part;
        data += part;
        count -= qint64(part);
    }
    return true;
}

bool TempFile::commit()
{
    if (m_fd < 0)
        return false;
    const bool written = flush();
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!written || !closed || ::rename(m_path.constData(), m_target.constData()) != 0) {
        discard();
        return false;
    }
    m_path.clear();
    return true;
}

void TempFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.isEmpty()) {
        ::unlink(m_path.constData());
        m_path.clear();
    }
}

} // namespace net
