// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/FileLock.h"

#include "support/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orva {

namespace {

/// The lock files' folder, with the permissions of the data folder it lies in (a shared folder is
/// group-writable and set-group-ID), so that every operator of the group can add a lock file.
void makeLockFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(path);
    struct stat parent = {};
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &parent) == 0)
        (void)::chmod(QFile::encodeName(path).constData(), parent.st_mode & 07777);
}

bool lockingUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

QString valueOf(const QList<QByteArray> &lines, const char *key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return QString();
}

} // namespace

QString FileLock::Holder::text() const
{
    if (isEmpty())
        return QStringLiteral("?");
    return QStringLiteral("%1 @ %2").arg(user, workstation);
}

FileLock::FileLock(QString lockPath)
    : m_path(std::move(lockPath))
{ }

FileLock::~FileLock()
{
    unlock();
}

QString FileLock::lockPathFor(const QString &guarded)
{
    const QFileInfo info(guarded);
    return info.dir().filePath(QStringLiteral("%1/%2.lock").arg(kLockFolder, info.fileName()));
}

FileLock::Holder FileLock::thisProgram()
{
    Holder holder;
    holder.workstation = QSysInfo::machineHostName();
    if (const passwd *entry = getpwuid(getuid()))
        holder.user = QString::fromLocal8Bit(entry->pw_name);
    if (holder.user.isEmpty())
        holder.user = qEnvironmentVariable("USER", QString::number(getuid()));
    holder.processId = getpid();
    holder.since = QDateTime::currentDateTime().toString(Qt::ISODate);
    return holder;
}

FileLock::Outcome FileLock::tryLock()
{
    if (isLocked())
        return Outcome::Locked;
    m_holder = {};
    m_tookOver = false;
    m_error.clear();
    if (m_fd < 0) {
        makeLockFolder(QFileInfo(m_path).path());
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        // Every operator of a shared folder must open the file for writing to lock it: it gets
        // the write permissions of the folder that holds it, whatever this program's umask.
        struct stat folder = {};
        if (m_fd >= 0
            && ::stat(QFile::encodeName(QFileInfo(m_path).path()).constData(), &folder) == 0)
            (void)::fchmod(m_fd, (folder.st_mode & 0666) | S_IRUSR | S_IWUSR); // its owner only may
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot make the lock file %1: %2")
                          .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            return Outcome::Failed;
        }
    }
    // An open-file-description lock belongs to this descriptor, not to the process: two locks of
    // one program on the same file (two threads, or a test) exclude each other as well.
    struct flock request = {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    if (::fcntl(m_fd, F_OFD_SETLK, &request) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            m_holder = readHolder();
            return Outcome::HeldByOther;
        }
        closeFile();
        if (lockingUnsupported(error)) {
            m_error = QStringLiteral("the file system of %1 does not lock files: %2")
                          .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
            return Outcome::NotSupported;
        }
        m_error = QStringLiteral("cannot lock %1: %2")
                      .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::Failed;
    }
    m_locked = true;
    // A holder still named in the file ended without unlocking: its lock went with it.
    m_holder = readHolder();
    m_tookOver = !m_holder.isEmpty();
    if (m_tookOver)
        logMessage(1, "   FileLock: %s taken over from %s (process %lld, since %s)\n",
                   m_path.toUtf8().constData(), m_holder.text().toUtf8().constData(),
                   m_holder.processId, m_holder.since.toUtf8().constData());
    writeHolder();
    return Outcome::Locked;
}

FileLock::Outcome FileLock::lock(std::chrono::milliseconds wait)
{
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + wait.count();
    for (int attempt = 0;; ++attempt) {
        const Outcome outcome = tryLock();
        if (outcome != Outcome::HeldByOther || QDateTime::currentMSecsSinceEpoch() >= deadline)
            return outcome;
        // Short at first, since others hold their locks for milliseconds; then gentler on a
        // file server.
        QThread::msleep(attempt < 20 ? 5 : 50);
    }
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    if (m_locked) {
        // An empty file says that nobody holds the lock; a file that still names a holder after
        // that holder's end is one it left behind.
        if (::ftruncate(m_fd, 0) != 0)
            logMessage(1, "   FileLock: cannot empty %s: %s\n", m_path.toUtf8().constData(),
                       std::strerror(errno));
        struct flock request = {};
        request.l_type = F_UNLCK;
        request.l_whence = SEEK_SET;
        (void)::fcntl(m_fd, F_OFD_SETLK, &request);
        m_locked = false;
    }
    closeFile();
}

FileLock::Holder FileLock::readHolder() const
{
    QByteArray bytes(1024, '\0');
    const ssize_t read = ::pread(m_fd, bytes.data(), bytes.size(), 0);
    bytes.truncate(read > 0 ? read : 0);
    const QList<QByteArray> lines = bytes.split('\n');
    Holder holder;
    holder.workstation = valueOf(lines, "workstation");
    holder.user = valueOf(lines, "user");
    holder.processId = valueOf(lines, "process").toLongLong();
    holder.since = valueOf(lines, "since");
    return holder;
}

void FileLock::writeHolder()
{
    const Holder me = thisProgram();
    const QByteArray text = QStringLiteral("workstation=%1\nuser=%2\nprocess=%3\nsince=%4\n")
                                .arg(me.workstation, me.user)
                                .arg(me.processId)
                                .arg(me.since)
                                .toUtf8();
    // Only for the messages of others; the lock holds without it.
    if (::ftruncate(m_fd, 0) != 0
        || ::pwrite(m_fd, text.constData(), text.size(), 0) != text.size())
        logMessage(1, "   FileLock: cannot name the holder in %s: %s\n",
                   m_path.toUtf8().constData(), std::strerror(errno));
}

void FileLock::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_locked = false;
}

} // namespace orva
