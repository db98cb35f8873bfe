#include "crawl/savefolderlock.h"

#include "crawl/crawlrules.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crawl {

SaveFolderLock::~SaveFolderLock()
{
    release();
}

QString SaveFolderLock::fileName()
{
    return QStringLiteral(".tarvo.lock");
}

SaveFolderLock::Result SaveFolderLock::fail(int error)
{
    m_error = QString::fromLocal8Bit(std::strerror(error));
    return Result::Failed;
}

SaveFolderLock::Result SaveFolderLock::acquire(const QString &folder)
{
    release();
    m_error.clear();
    const QString dir = saveFolderPath(folder);
    if (!QDir().mkpath(dir)) {
        m_error = QStringLiteral("the folder cannot be created");
        return Result::Failed;
    }
    const QByteArray path = QFile::encodeName(dir + fileName());
    // A few rounds at most: each one that loses the file to a run ending at that moment.
    for (int round = 0; round < 8; ++round) {
        // Never through a link, and never waiting on a planted FIFO.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return fail(errno);
        struct stat locked = {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            m_error = QStringLiteral("the lock file is not a plain file");
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::Busy;
            return fail(error);
        }
        struct stat current = {};
        if (::stat(path.constData(), &current) == 0 && current.st_dev == locked.st_dev
            && current.st_ino == locked.st_ino) {
            m_fd = fd;
            m_path = path;
            return Result::Locked;
        }
        ::close(fd); // the run that held it removed it as it ended: lock the new one
    }
    return Result::Busy;
}

void SaveFolderLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no run can lock the old file and think it is the current one.
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace crawl
