// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace orva {

/// Whether file locks work in a data folder that several workstations may share: the folder's
/// mount is looked up for options that turn locks off or keep them on one computer (SMB/CIFS
/// "nobrl", NFS "nolock" or "local_lock"), a lock is taken in the folder, and a second process
/// must find it held; on a FUSE mount of a local folder, a lock held through the mount must also
/// hold in the folder below it. Without working locks two workstations can overwrite each other's
/// history entries, so the operator is told. UI thread only; the probe waits for its process
/// (seconds at most).
class FolderLockCheck
{
public:
    /// The exit codes of the probe process (`probeMain`).
    enum ProbeExit { ProbeFoundHeld = 10, ProbeGotLock = 11, ProbeNoLocks = 12 };

    /// Empty when locks work in `folder`, else why not (for the operator's message).
    /// `probeProgram` is started as "<probeProgram> --lock-probe <lock file>" as the second
    /// process; empty leaves that part out.
    static QString check(const QString &folder, const QString &probeProgram);

    /// Why the mount of `folder` in `mountInfo` (the text of /proc/self/mountinfo) does not lock
    /// across computers; empty when its options say nothing against it.
    static QString mountReason(const QString &mountInfo, const QString &folder);

    /// One line of /proc/self/mountinfo, the mount that holds a folder.
    struct Mount
    {
        QString point;
        QString root; ///< the folder of the file system that is mounted there
        QString fileSystem;
        QString source;
        QStringList options; ///< of the mount and of the file system
    };
    /// The mount of `folder` in `mountInfo`: the one with the longest mount point above it.
    static Mount mountOf(const QString &mountInfo, const QString &folder);
    /// For a FUSE mount that passes a folder of this computer through, `folder` as it is in
    /// that folder below the mount; else empty.
    static QString folderBelow(const Mount &mount, const QString &folder);

    /// The probe process: tries the lock at `lockPath` once and exits with a ProbeExit code.
    static int probeMain(const QString &lockPath);
};

} // namespace orva
