// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/FileLock.h"
#include "records/UserLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>

using namespace orva;

namespace {

const QString kWriter = QStringLiteral(ORVA_SHARED_FOLDER_WRITER);

QByteArray sha1Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

} // namespace

/// Several workstations on one data folder, as processes of their own that save through the
/// program's classes at the same time: nothing one of them saved may be lost or changed by
/// another, and a lock left by a killed process is taken over.
class SharedFolderProcessesTest : public QObject
{
    Q_OBJECT

private slots:
    void parallelWritersLoseNothing_data();
    void parallelWritersLoseNothing();
    void lockOfAKilledProcessIsTakenOver();
};

void SharedFolderProcessesTest::parallelWritersLoseNothing_data()
{
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("runs");
    QTest::newRow("two workstations") << 2 << 40;
    QTest::newRow("three workstations") << 3 << 30;
}

void SharedFolderProcessesTest::parallelWritersLoseNothing()
{
    QFETCH(int, writers);
    QFETCH(int, runs);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/de_de")));

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int writer = 1; writer <= writers; ++writer) {
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(kWriter,
                       { QStringLiteral("write"), data, QString::number(writer),
                         QString::number(runs), QStringLiteral("Gemeinsam") });
    }
    QHash<QString, QByteArray> runsWritten; // path -> sha1 as its writer saw it
    QHash<QString, QSet<qint64>> entriesWritten; // history -> entry starts
    int duplicates = 0;
    int failures = 0;
    for (auto &process : processes) {
        QVERIFY(process->waitForFinished(100000));
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields[0] == "RUN") {
                const QString path = QString::fromUtf8(fields[1]);
                duplicates += runsWritten.contains(path);
                runsWritten.insert(path, fields[2]);
            } else if (fields[0] == "ENTRY") {
                entriesWritten[QString::fromUtf8(fields[1])].insert(fields[2].toLongLong());
            } else if (fields[0] == "FAIL") {
                qWarning("writer: %s", line.constData());
                ++failures;
            }
        }
        QCOMPARE(process->exitCode(), 0);
    }
    QCOMPARE(failures, 0);
    QCOMPARE(duplicates, 0);
    QCOMPARE(runsWritten.size(), writers * runs);

    int runsFound = 0;
    for (auto it = runsWritten.cbegin(); it != runsWritten.cend(); ++it) {
        if (sha1Of(it.key()) == it.value())
            ++runsFound;
        else
            qWarning("lost or changed: %s", qPrintable(it.key()));
    }
    const int filesInFolder =
        QDir(data + QStringLiteral("/de_de")).entryList({ QStringLiteral("*.orv") }).size();

    int entriesSaved = 0;
    int entriesFound = 0;
    for (auto it = entriesWritten.cbegin(); it != entriesWritten.cend(); ++it) {
        UserLog log;
        QVERIFY(log.load(it.key()));
        QSet<qint64> found;
        int counted = 0;
        for (const UserLogEntry &entry : log.entries()) {
            found.insert(entry.start);
            counted += entry.presented;
        }
        entriesSaved += it.value().size();
        entriesFound += (it.value() & found).size();
        QCOMPARE(found.size(), log.entries().size()); // no entry twice
        // Every presentation of every entry is in the history's word counts as well.
        int words = 0;
        for (const auto &[name, word] : log.words())
            words += word.tests + word.trainings;
        QCOMPARE(words, counted);
    }
    const int common = runs / 2 * writers;
    qInfo("%d workstations: run files written %d, found unchanged %d, in the folder %d, lost %d; "
          "history entries written %d, found %d, lost %d (%d of them of one common client)",
          writers, int(runsWritten.size()), runsFound, filesInFolder,
          int(runsWritten.size()) - runsFound, entriesSaved, entriesFound,
          entriesSaved - entriesFound, common);
    QCOMPARE(runsFound, writers * runs);
    QCOMPARE(filesInFolder, writers * runs);
    QCOMPARE(entriesSaved, writers * runs);
    QCOMPARE(entriesFound, entriesSaved);
}

void SharedFolderProcessesTest::lockOfAKilledProcessIsTakenOver()
{
    QTemporaryDir dir;
    const QString lockPath = FileLock::lockPathFor(dir.filePath(QStringLiteral("Meier.orl")));
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(kWriter, { QStringLiteral("hold"), lockPath });
    QVERIFY(holder.waitForStarted(10000));
    QByteArray said;
    while (!said.contains('\n') && holder.waitForReadyRead(30000))
        said += holder.readAllStandardOutput();
    QVERIFY2(said.startsWith("LOCKED"), said.constData());

    // While it runs, the lock is held, and the one waiting learns by whom.
    FileLock lock(lockPath);
    QCOMPARE(lock.tryLock(), FileLock::Outcome::HeldByOther);
    QCOMPARE(lock.holder().workstation, QSysInfo::machineHostName());
    QCOMPARE(lock.holder().user, FileLock::thisProgram().user);
    QCOMPARE(lock.holder().processId, holder.processId());

    const qint64 killed = holder.processId();
    QCOMPARE(::kill(pid_t(killed), SIGKILL), 0);
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(lock.tryLock(), FileLock::Outcome::Locked);
    QVERIFY(lock.tookOver());
    QCOMPARE(lock.holder().processId, killed);

    // A lock given back in order leaves nothing to take over.
    lock.unlock();
    FileLock next(lockPath);
    QCOMPARE(next.tryLock(), FileLock::Outcome::Locked);
    QVERIFY(!next.tookOver());
}

QTEST_GUILESS_MAIN(SharedFolderProcessesTest)
#include "SharedFolderProcessesTest.moc"
