// SPDX-License-Identifier: GPL-3.0-or-later
// One workstation of the shared data folder tests, as a process of its own; it saves through the
// program's classes:
//   orva_shared_folder_writer write <data folder> <writer id> <runs> <common client>
//     saves <runs> runs, every other one of the common client, the rest of its own clients, all
//     started in the same minute; after each it adds an entry to the client's history. Prints
//     "RUN\t<path>\t<sha1>" and "ENTRY\t<history>\t<start>" for what it saved, "FAIL\t<why>" else.
//   orva_shared_folder_writer hold <lock file>
//     takes the lock, prints "LOCKED <pid>" and waits (at most 120 s) to be killed.
//   orva_shared_folder_writer check <folder>
//     the program's start-up check of the folder's locks: prints why they do not work and exits
//     with 1, or exits with 0.
//   orva_shared_folder_writer --lock-probe <lock file>
//     the second process of the folder lock check, as the program runs it.
#include "records/ClientFiles.h"
#include "records/FileLock.h"
#include "records/FolderLockCheck.h"
#include "records/RunFile.h"
#include "records/UserLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

using namespace orva;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QByteArray sha1Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

int writeRuns(const QString &data, int writer, int runs, const QString &common)
{
    const QString folder = data + QStringLiteral("/de_de");
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        RunFileContent run;
        run.mode = i % 2 ? Training : PreTest;
        run.language = 0;
        const QString last = i % 2 ? common : QStringLiteral("Eigen%1x%2").arg(writer).arg(i % 3);
        run.client.setLastName(last);
        run.client.birthday() = ORVA_Date(5, 3, 2011);
        run.client.runDate() = ORVA_Date(17, 5, 2024, 14, 30);
        run.comment = QStringLiteral("writer %1 run %2").arg(writer).arg(i);
        const int count = run.mode == Training ? 6 : 12;
        for (int k = 0; k < count; ++k)
            run.measurements.append({ QStringLiteral("ba"), 300 + writer * 17 + i + k, 1 });
        const QString name = QStringLiteral("%1/%2_24-05-17_14-30-%3.orv")
                                 .arg(folder, last, run.mode == Training ? "TR06" : "VT12");
        Status written = Status::success();
        QString path;
        const Status named = ClientFiles::withFreeRunPath(name, [&](const QString &freePath) {
            path = freePath;
            written = RunFile::write(freePath, run);
        });
        if (!named.ok() || !written.ok()) {
            say(QStringLiteral("FAIL\t%1").arg(named.ok() ? written.error() : named.error()));
            ++failures;
            continue;
        }
        say(QStringLiteral("RUN\t%1\t%2").arg(path, QString::fromLatin1(sha1Of(path))));

        // The history as the program keeps it: read at the start of the run, saved at its end.
        const qint64 start = qint64(writer) * 100000 + i;
        const QString history = QStringLiteral("%1/%2.orl").arg(data, last);
        UserLog log([start] { return start; });
        (void)log.loadOrSetAside(history);
        log.setClient(run.client);
        log.beginEntry(run.mode == Training ? 1 : 0);
        // A run takes minutes between reading and saving the history; a little of it here, so
        // that the other workstations' saves fall in between.
        QThread::msleep(15);
        for (const RunFileMeasurement &measurement : std::as_const(run.measurements))
            log.recordSyllable(measurement.name, measurement.result, measurement.reactionTime);
        if (const Status saved = log.save(history); !saved.ok()) {
            say(QStringLiteral("FAIL\t%1").arg(saved.error()));
            ++failures;
            continue;
        }
        say(QStringLiteral("ENTRY\t%1\t%2").arg(history).arg(start));
    }
    return failures == 0 ? 0 : 1;
}

int hold(const QString &lockPath)
{
    FileLock lock(lockPath);
    if (lock.tryLock() != FileLock::Outcome::Locked) {
        say(QStringLiteral("FAIL\t%1").arg(lock.error()));
        return 1;
    }
    say(QStringLiteral("LOCKED %1").arg(QCoreApplication::applicationPid()));
    QThread::sleep(120);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == u"write")
        return writeRuns(args[2], args[3].toInt(), args[4].toInt(), args[5]);
    if (args.size() == 3 && args[1] == u"check") {
        const QString reason =
            FolderLockCheck::check(args[2], QCoreApplication::applicationFilePath());
        if (!reason.isEmpty())
            say(reason);
        return reason.isEmpty() ? 0 : 1;
    }
    if (args.size() == 3 && args[1] == u"--lock-probe")
        return FolderLockCheck::probeMain(args[2]);
    if (args.size() == 3 && args[1] == u"hold")
        return hold(args[2]);
    std::fputs("usage: orva_shared_folder_writer write <data> <id> <runs> <common client>\n"
               "       orva_shared_folder_writer hold <lock file>\n",
               stderr);
    return 2;
}
