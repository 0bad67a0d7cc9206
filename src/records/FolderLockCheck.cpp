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

bool isBelow(const QString &path, const QString &mountPoint)
{
    return mountPoint == u"/" || path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

QString FolderLockCheck::mountReason(const QString &mountInfo, const QString &folder)
{
    // "36 35 98:0 /root /mnt/point rw,noatime master:1 - cifs //server/share rw,...,nobrl"
    QString bestPoint;
    QString fileSystem;
    QStringList options;
    for (const QString &line : mountInfo.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u' ');
        const qsizetype separator = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 6 || separator < 6 || separator + 3 > fields.size())
            continue;
        const QString point = unescapeMountPath(fields[4]);
        if (!isBelow(folder, point) || point.size() < bestPoint.size())
            continue;
        bestPoint = point;
        fileSystem = fields[separator + 1];
        options = fields[5].split(u',') + fields.value(separator + 3).split(u',');
    }
    if (fileSystem == u"cifs" || fileSystem == u"smb3") {
        if (options.contains(QStringLiteral("nobrl")))
            return QStringLiteral("%1 is mounted with \"nobrl\"").arg(bestPoint);
    } else if (fileSystem.startsWith(u"nfs")) {
        if (options.contains(QStringLiteral("nolock")))
            return QStringLiteral("%1 is mounted with \"nolock\"").arg(bestPoint);
        for (const QString &option : options) {
            if (option == u"local_lock=all" || option == u"local_lock=posix")
                return QStringLiteral("%1 is mounted with \"%2\"").arg(bestPoint, option);
        }
    }
    return QString();
}

QString FolderLockCheck::check(const QString &folder, const QString &probeProgram)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return QString(); // a missing folder is reported by its own check
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (mountInfo.open(QIODevice::ReadOnly)) {
        const QString reason = mountReason(QString::fromUtf8(mountInfo.readAll()), canonical);
        if (!reason.isEmpty())
            return reason;
    }

    const QString probePath = FileLock::lockPathFor(QDir(canonical).filePath(
        QStringLiteral("probe-%1").arg(QCoreApplication::applicationPid())));
    QString reason;
    {
        FileLock lock(probePath);
        const FileLock::Outcome outcome = lock.tryLock();
        if (outcome == FileLock::Outcome::NotSupported)
            reason = lock.error();
        else if (outcome == FileLock::Outcome::Locked && !probeProgram.isEmpty()) {
            QProcess probe;
            probe.start(probeProgram, { QStringLiteral("--lock-probe"), probePath });
            if (!probe.waitForFinished(10000)) {
                probe.kill();
                probe.waitForFinished(1000);
                logMessage(1, "   FolderLockCheck: the lock probe did not finish\n");
            } else if (probe.exitStatus() == QProcess::NormalExit) {
                if (probe.exitCode() == ProbeGotLock)
                    reason = QStringLiteral("a second process could take a lock held in %1")
                                 .arg(canonical);
                else if (probe.exitCode() == ProbeNoLocks)
                    reason = QStringLiteral("a second process could not lock in %1").arg(canonical);
            }
        }
    }
    QFile::remove(probePath);
    if (!reason.isEmpty())
        logMessage(1, "ERROR: FolderLockCheck: %s\n", reason.toUtf8().constData());
    return reason;
}

int FolderLockCheck::probeMain(const QString &lockPath)
{
    FileLock lock(lockPath);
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
