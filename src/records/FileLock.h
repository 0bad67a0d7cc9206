// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

namespace orva {

/// A lock between programs that share one data folder, also from different workstations: a POSIX
/// record lock (fcntl, which SMB and NFS carry to the server) on a small hidden file beside what
/// it guards (in a hidden folder there). The file names the holder by workstation and user, so that
/// a program that has to wait can say who it waits for. The system drops the lock when its holder
/// ends, also when the holder is killed, so a lock file left behind is simply taken over. Held
/// until unlock() or the object goes. One object per lock and thread; not thread-safe itself.
class FileLock
{
public:
    /// Who holds, or last held, a lock.
    struct Holder
    {
        QString workstation;
        QString user;
        qint64 processId = 0; ///< on the holder's workstation; means nothing on another one
        QString since; ///< ISO 8601 local time

        bool isEmpty() const { return workstation.isEmpty() && user.isEmpty(); }
        /// "user on workstation", for messages.
        QString text() const;
    };

    enum class Outcome {
        Locked, ///< held by this object
        HeldByOther, ///< another program holds it; holder() says who
        NotSupported, ///< the file system does not lock (a mount without lock support)
        Failed, ///< no lock file could be made (a missing or read-only folder); error() says why
    };

    /// How long a writer waits for a lock that is held: others hold theirs for the milliseconds
    /// of one read and write, so a longer wait means a stuck program or server.
    static constexpr std::chrono::milliseconds kWriteWait { 10000 };

    explicit FileLock(QString lockPath);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    /// The hidden folder beside guarded files that holds their lock files.
    static constexpr const char *kLockFolder = ".orva-locks";
    /// The lock file of `guarded`: "<name>.lock" in the lock folder beside it.
    static QString lockPathFor(const QString &guarded);
    /// This program, as a holder of locks.
    static Holder thisProgram();

    /// Takes the lock if it is free at once.
    Outcome tryLock();
    /// Takes the lock, waiting up to `wait` while another program holds it.
    Outcome lock(std::chrono::milliseconds wait);
    void unlock();
    bool isLocked() const { return m_fd >= 0 && m_locked; }

    /// After HeldByOther: who holds the lock. After Locked: the holder a lock file left behind
    /// named (its program ended without unlocking, a crash or a kill), else empty.
    const Holder &holder() const { return m_holder; }
    bool tookOver() const { return m_tookOver; }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }

private:
    Holder readHolder() const;
    void writeHolder();
    void closeFile();

    QString m_path;
    int m_fd = -1;
    bool m_locked = false;
    bool m_tookOver = false;
    Holder m_holder;
    QString m_error;
};

} // namespace orva
