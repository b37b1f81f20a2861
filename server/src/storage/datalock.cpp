/*
 * Takes an exclusive flock on a file in the data folder and keeps its descriptor open for as long
 * as the object lives; closing the descriptor is what gives the lock up.
 */
#include "datalock.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

DataLock::~DataLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DataLock::acquire(const QString &dataDir, QString *error)
{
    QDir().mkpath(dataDir);
    const QByteArray path = QFile::encodeName(QDir(dataDir).filePath(u"velunor.sqlite.lock"_s));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        *error = u"cannot open %1: %2"_s.arg(
            QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK
            ? u"another server process already serves %1 (SQLite serves one process; several "
              "processes need --db postgres)"_s.arg(dataDir)
            : QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_fd);
        // Back to -1, or the destructor would close the same number again.
        m_fd = -1;
        return false;
    }
    return true;
}
