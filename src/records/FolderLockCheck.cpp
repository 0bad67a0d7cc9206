// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/FolderLockCheck.h"

#include "records/FileLock.h"
#include "support/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace orva {

namespace {

// Mount points in mountinfo escape blanks and a few other characters as octal "\040".
QString unescapeMountPath(const QString &path)
{
    // Copies `path`, turning each backslash followed by three octal digits into the one character
    // of that code, e.g. "/mnt/my\040share" becomes "/mnt/my share"; a backslash without three
    // readable digits after it is copied as it is.
    QString result;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'\\' && i + 3 < path.size()) {
            bool ok = false;
            const int code = path.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                result += QChar(code);
                i += 3;
                continue;
            }
        }
        result += path[i];
    }
    return result;
}

// True when `path` is `mountPoint` itself or lies inside it. The "/" added to the prefix test
// keeps "/mnt/ab" from counting as below "/mnt/a", and the root mount holds every path.
bool isBelow(const QString &path, const QString &mountPoint)
{
    return mountPoint == u"/" || path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

FolderLockCheck::Mount FolderLockCheck::mountOf(const QString &mountInfo, const QString &folder)
{
    // "36 35 98:0 /root /mnt/point rw,noatime master:1 - cifs //server/share rw,...,nobrl"
    Mount mount;
    // Each line is one mount: fields 3, 4 and 5 are root, mount point and mount options, then
    // optional fields run up to a lone "-", after which come file system type, source and super
    // options. In the example above the "-" is field 7, so the type is "cifs" and the source
    // "//server/share".
    for (const QString &line : mountInfo.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u' ');
        const qsizetype separator = fields.indexOf(QStringLiteral("-"));
        // Skips lines too short for the fields read below: the "-" must come after field 5 and be
        // followed by at least a type and a source. The super options may be missing, and value()
        // then gives an empty string.
        if (fields.size() < 6 || separator < 6 || separator + 3 > fields.size())
            continue;
        const QString point = unescapeMountPath(fields[4]);
        // Keeps the deepest mount that holds the folder. An equal length does not skip, so a later
        // line for the same mount point replaces an earlier one. With no match, every field of the
        // returned Mount stays empty.
        if (!isBelow(folder, point) || point.size() < mount.point.size())
            continue;
        mount.point = point;
        mount.root = unescapeMountPath(fields[3]);
        mount.fileSystem = fields[separator + 1];
        mount.source = unescapeMountPath(fields[separator + 2]);
        // Both option lists go into one, so a check finds an option whether it was given to the
        // mount or to the file system.
        mount.options = fields[5].split(u',') + fields.value(separator + 3).split(u',');
    }
    return mount;
}

QString FolderLockCheck::mountReason(const QString &mountInfo, const QString &folder)
{
    const Mount mount = mountOf(mountInfo, folder);
    // Only SMB types (cifs, smb3) and NFS types are looked at, the latter matched by prefix so
    // "nfs4" counts too. Any other type, including the empty one of an unmatched folder, gives an
    // empty reason.
    if (mount.fileSystem == u"cifs" || mount.fileSystem == u"smb3") {
        if (mount.options.contains(QStringLiteral("nobrl")))
            return QStringLiteral("%1 is mounted with \"nobrl\"").arg(mount.point);
    } else if (mount.fileSystem.startsWith(u"nfs")) {
        if (mount.options.contains(QStringLiteral("nolock")))
            return QStringLiteral("%1 is mounted with \"nolock\"").arg(mount.point);
        // Only the local_lock values all and posix are reported; other local_lock values pass.
        for (const QString &option : mount.options) {
            if (option == u"local_lock=all" || option == u"local_lock=posix")
                return QStringLiteral("%1 is mounted with \"%2\"").arg(mount.point, option);
        }
    }
    return QString();
}

QString FolderLockCheck::folderBelow(const Mount &mount, const QString &folder)
{
    // A FUSE file system that passes a folder of this computer through (bindfs and its kind)
    // names that folder as its source; other sources (a server, "sshfs#host:") have none here.
    if (!mount.fileSystem.startsWith(u"fuse") || !mount.source.startsWith(u'/')
        || !QFileInfo(mount.source).isDir())
        return QString();
    // The folder's path relative to the mount point is appended to the source: mount point
    // "/mnt/b" over source "/srv/data" turns "/mnt/b/x" into "/srv/data/x".
    const QString inside = QDir(mount.point).relativeFilePath(folder);
    return QDir::cleanPath(mount.source + u'/' + inside);
}

QString FolderLockCheck::check(const QString &folder, const QString &probeProgram)
{
    // Resolving links first makes the mount lookup compare real paths with the mount points listed
    // in mountinfo.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return QString(); // a missing folder is reported by its own check
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    QString below;
    // When mountinfo cannot be read, both the option check and the FUSE comparison are left out,
    // and only the lock probe runs.
    if (mountInfo.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(mountInfo.readAll());
        const QString reason = mountReason(text, canonical);
        if (!reason.isEmpty())
            return reason;
        // This is reached only when the mount options gave no reason.
        below = folderBelow(mountOf(text, canonical), canonical);
    }

    // The process id in the name keeps probes of different processes on this computer from sharing
    // one lock file.
    const QString probePath = FileLock::lockPathFor(QDir(canonical).filePath(
        QStringLiteral("probe-%1").arg(QCoreApplication::applicationPid())));
    QString reason;
    {
        // The inner block ends the lifetimes of `lock` and `through` before the probe file is
        // removed below.
        FileLock lock(probePath);
        const FileLock::Outcome outcome = lock.tryLock();
        // A reason arises only from NotSupported, or from Locked followed by a failed second
        // check. HeldByOther and Failed on this first attempt leave the reason empty.
        if (outcome == FileLock::Outcome::NotSupported)
            reason = lock.error();
        else if (outcome == FileLock::Outcome::Locked && !below.isEmpty()) {
            // A lock held through the mount must hold in the folder below it too, or programs
            // on other mounts of that folder do not see it. Locks of one open file description
            // exclude each other also within this process.
            FileLock through(FileLock::lockPathFor(QDir(below).filePath(
                QStringLiteral("probe-%1").arg(QCoreApplication::applicationPid()))));
            // While the first lock is held, taking this second lock must fail. If it succeeds, the
            // two paths lock separately.
            if (through.tryLock() == FileLock::Outcome::Locked)
                reason = QStringLiteral("locks on %1 do not reach the folder %2 below it")
                             .arg(canonical, below);
        } else if (outcome == FileLock::Outcome::Locked && !probeProgram.isEmpty()) {
            // A second process is started only when no folder below was found, because the FUSE
            // check comes first in this chain.
            QProcess probe;
            probe.start(probeProgram, { QStringLiteral("--lock-probe"), probePath });
            // Waits up to ten seconds. A hanging probe is killed and given one more second to end.
            // That case produces no reason, and neither does a crashed probe.
            if (!probe.waitForFinished(10000)) {
                probe.kill();
                probe.waitForFinished(1000);
                logMessage(1, "   FolderLockCheck: the lock probe did not finish\n");
            } else if (probe.exitStatus() == QProcess::NormalExit) {
                // ProbeFoundHeld is the expected answer and leaves the reason empty; any other
                // exit code is ignored as well.
                if (probe.exitCode() == ProbeGotLock)
                    reason = QStringLiteral("a second process could take a lock held in %1")
                                 .arg(canonical);
                else if (probe.exitCode() == ProbeNoLocks)
                    reason = QStringLiteral("a second process could not lock in %1").arg(canonical);
            }
        }
    }
    // Runs whatever the outcome, including after a probe that timed out.
    QFile::remove(probePath);
    if (!reason.isEmpty())
        logMessage(1, "ERROR: FolderLockCheck: %s\n", reason.toUtf8().constData());
    return reason;
}

int FolderLockCheck::probeMain(const QString &lockPath)
{
    FileLock lock(lockPath);
    // The probe takes nothing for itself. It only reports whether the lock file the parent holds
    // is seen as held. NotSupported and Failed both end as ProbeNoLocks.
    switch (lock.tryLock()) {
    case FileLock::Outcome::HeldByOther:
        return ProbeFoundHeld;
    case FileLock::Outcome::Locked:
        return ProbeGotLock;
    case FileLock::Outcome::NotSupported:
    case FileLock::Outcome::Failed:
        break;
    }
    return ProbeNoLocks;
}

} // namespace orva
