#pragma once

#include <QByteArray>
#include <QString>

namespace crawl {

// One run per save folder: an advisory lock (flock) on a lock file inside the folder, held
// from acquire() until release() or destruction. A second run into the same folder, from
// this process or another, finds it held and is refused; the lock dies with the process
// that held it, so a crash leaves nothing that blocks the next run.
//
// The lock file is removed on release. A run that opened it just before is not fooled: after
// taking the lock it checks that the file it locked is still the one at the path, and starts
// over with the new file when it is not.
class SaveFolderLock
{
public:
    enum class Result { Locked, Busy, Failed };

    SaveFolderLock() = default;
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock &) = delete;
    SaveFolderLock &operator=(const SaveFolderLock &) = delete;

    // Creates the folder (and its parents) when missing and takes its lock without waiting.
    // Busy: another run holds it. Failed: the folder or its lock file cannot be used
    // (errorText() says why), for instance a lock file that is a link or not a plain file.
    Result acquire(const QString &folder);
    // Removes the lock file and gives the lock up. Safe when nothing is held.
    void release();

    bool isLocked() const { return m_fd >= 0; }
    QString errorText() const { return m_error; }

    // Name of the lock file in the save folder.
    static QString fileName();

private:
    Result fail(int error);

    int m_fd = -1;
    QByteArray m_path;
    QString m_error;
};

} // namespace crawl
