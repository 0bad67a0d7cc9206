// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orva {

/// Whether file locks work in a data folder that several workstations may share: the folder's
/// mount is looked up for options that turn locks off or keep them on one computer (SMB/CIFS
/// "nobrl", NFS "nolock" or "local_lock"), a lock is taken in the folder, and a second process
/// must find it held. Without working locks two workstations can overwrite each other's history
/// entries, so the operator is told. UI thread only; the probe waits for its process (seconds
/// at most).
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

    /// The probe process: tries the lock at `lockPath` once and exits with a ProbeExit code.
    static int probeMain(const QString &lockPath);
};

} // namespace orva
