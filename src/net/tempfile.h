#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace net {

// The file a body is written to while it arrives. It is created in its target's folder under
// a new unique name (O_CREAT | O_EXCL | O_NOFOLLOW: a planted file or link is never opened,
// and two runs never share one), written through a buffer, and put in place by commit(),
// which renames it over the target. Until then the target is untouched; a temporary file
// that is not committed is removed when the object goes.
//
// Not thread-safe. Failures are reported by results, never by exceptions.
class TempFile
{
public:
    explicit TempFile(const QString &target);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates the file; false when no unique name could be created.
    bool open();
    // Takes up a temporary file that keep() left, to append to it: it must still be a plain
    // file (no link) of exactly size bytes, else false and nothing is opened.
    bool adopt(const QString &path, qint64 size);
    // Writes what is buffered, closes the file and leaves it in place for adopt(); returns its
    // path, empty (and the file removed) when the write failed.
    QString keep();
    // Appends bytes; false once any write failed.
    bool write(const char *data, qint64 count);
    // Bytes written so far.
    qint64 size() const { return m_size; }
    // Writes what is buffered, closes the file and renames it over the target. False (and
    // the temporary file removed) when any of it failed.
    bool commit();
    // Removes the temporary file; safe at any time.
    void discard();
    // Path of the temporary file (empty before open()).
    QString path() const;

private:
    bool flush();

    QByteArray m_target;
    QByteArray m_path;
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    qint64 m_size = 0;
    bool m_failed = false;
};

} // namespace net
