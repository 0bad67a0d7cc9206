// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/FileLock.h"
#include "records/FolderLockCheck.h"
#include "records/UserLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orva;

namespace {

// The path of the helper program comes from the build. The tests start it with "write" to save
// runs and histories, or with "hold" to keep a lock.
const QString kWriter = QStringLiteral(ORVA_SHARED_FOLDER_WRITER);

// A file that cannot be opened gives an empty result, which never equals a hex digest, so it
// counts as lost.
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
    void mountsWithoutLocksAreRecognised_data();
    void mountsWithoutLocksAreRecognised();
    void fuseMountsOfALocalFolderNameIt();
    void locksOfALocalFolderWorkFromTwoProcesses();
    void probeThatFindsTheLockFreeIsReported();
    void lockFilesAreTheGroupsInASharedFolder_data();
    void lockFilesAreTheGroupsInASharedFolder();
};

// Each row sets the number of writer processes, the number of runs each one saves, and whether
// each writer runs as a user of its own.
void SharedFolderProcessesTest::parallelWritersLoseNothing_data()
{
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("operators");
    QTest::newRow("two workstations") << 2 << 40 << false;
    QTest::newRow("three workstations") << 3 << 30 << false;
    // Three operators of one group, each with the umask 022 of a desktop session, in a folder
    // like the package's (group-writable, set-group-ID): each can lock what another made.
    QTest::newRow("three operators of one group") << 3 << 20 << true;
}

void SharedFolderProcessesTest::parallelWritersLoseNothing()
{
    QFETCH(int, writers);
    QFETCH(int, runs);
    QFETCH(bool, operators);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/de_de")));
    constexpr int kGroup = 61000; // a group and users of no account: ids are all a lock needs
    // Root is needed both to change owners and to run setpriv. The temporary folder becomes 0755
    // so that the other users can reach inside it. The data folders go to group kGroup with 02770,
    // so that files made in them take that group.
    if (operators) {
        if (::getuid() != 0)
            QSKIP("writers as other users need root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        for (const QString &folder : { data, data + QStringLiteral("/de_de") }) {
            const QByteArray name = QFile::encodeName(folder);
            QCOMPARE(::chown(name.constData(), 0, kGroup), 0);
            QCOMPARE(::chmod(name.constData(), 02770), 0);
        }
    }

    // All processes are started before any is waited for, so their saves overlap.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int writer = 1; writer <= writers; ++writer) {
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments = { QStringLiteral("write"), data, QString::number(writer),
                                        QString::number(runs), QStringLiteral("Gemeinsam") };
        if (!operators) {
            process->start(kWriter, arguments);
            continue;
        }
        // The shell sets umask 022 and then execs setpriv as user kGroup + writer (61001, 61002,
        // ...) with group kGroup and no other groups. "writer" becomes $0, so kWriter and the
        // arguments make up "$@".
        process->start(QStringLiteral("sh"),
                       QStringList { QStringLiteral("-c"),
                                     QStringLiteral("umask 022; exec setpriv --reuid=%1 --regid=%2 "
                                                    "--clear-groups \"$@\"")
                                         .arg(kGroup + writer)
                                         .arg(kGroup),
                                     QStringLiteral("writer"), kWriter }
                           + arguments);
    }
    QHash<QString, QByteArray> runsWritten; // path -> sha1 as its writer saw it
    QHash<QString, QSet<qint64>> entriesWritten; // history -> entry starts
    int duplicates = 0;
    int failures = 0;
    // The writer reports tab-separated lines: RUN with a path and the digest it saw, ENTRY with a
    // history and an entry start, or FAIL. Other lines, such as the empty one after the final
    // newline, match none of these and are ignored.
    for (auto &process : processes) {
        QVERIFY(process->waitForFinished(100000));
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields[0] == "RUN") {
                const QString path = QString::fromUtf8(fields[1]);
                // The same run path reported twice would mean two saves ended up in one file.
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
    // Each run file must still hold exactly the content its writer saw after saving it. A later
    // save by another process must not have replaced it.
    for (auto it = runsWritten.cbegin(); it != runsWritten.cend(); ++it) {
        if (sha1Of(it.key()) == it.value())
            ++runsFound;
        else
            qWarning("lost or changed: %s", qPrintable(it.key()));
    }
    // Counting the .orv files in the folder also catches files that no writer reported.
    const int filesInFolder =
        QDir(data + QStringLiteral("/de_de")).entryList({ QStringLiteral("*.orv") }).size();

    int entriesSaved = 0;
    int entriesFound = 0;
    // Each history is loaded as it ended up on disk. Its entry starts are collected, and the
    // presentations of all its entries are summed.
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
        // The intersection counts the written entries that survived. Starts found but never
        // written do not add to it.
        entriesFound += (it.value() & found).size();
        QCOMPARE(found.size(), log.entries().size()); // no entry twice
        // Every presentation of every entry is in the history's word counts as well.
        int words = 0;
        for (const auto &[name, word] : log.words())
            words += word.tests + word.trainings;
        QCOMPARE(words, counted);
    }
    // This value is only printed. For example, 2 writers with 40 runs each give 40 / 2 * 2 = 40.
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

// The helper prints a line starting with LOCKED once it holds the lock. The loop reads until a
// full line has come, or until no output arrives for 30 s.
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
    // The helper runs on this machine as this user, so the recorded holder differs only by process
    // id.
    QCOMPARE(lock.tryLock(), FileLock::Outcome::HeldByOther);
    QCOMPARE(lock.holder().workstation, QSysInfo::machineHostName());
    QCOMPARE(lock.holder().user, FileLock::thisProgram().user);
    QCOMPARE(lock.holder().processId, holder.processId());

    const qint64 killed = holder.processId();
    // SIGKILL gives the helper no chance to release the lock. The lock must then be taken over,
    // and must still name the dead process as its previous holder.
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

// Each row gives mountinfo lines, a folder and a part of the reason expected. An empty reason
// means locks work there.
void SharedFolderProcessesTest::mountsWithoutLocksAreRecognised_data()
{
    QTest::addColumn<QString>("mount");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason"); // a part of it; empty: locks are fine

    // The root line is an ext4 mount on /, which holds every folder that no other line covers.
    const QString root = QStringLiteral("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
    QTest::newRow("local disk") << root << "/srv/orva/data" << QString();
    QTest::newRow("SMB with byte-range locks")
        << root + "40 22 0:50 / /mnt/praxis rw,relatime - cifs //server/orva rw,vers=3.1.1\n"
        << "/mnt/praxis/data" << QString();
    QTest::newRow("SMB with nobrl")
        << root + "40 22 0:50 / /mnt/praxis rw,relatime - cifs //server/orva rw,vers=3.1.1,nobrl\n"
        << "/mnt/praxis/data"
        << "nobrl";
    // nobrl on an unrelated mount does not count. /mnt/praxis is not mounted in this row, so the
    // folder lies on the ext4 root.
    QTest::newRow("another mount with nobrl")
        << root + "40 22 0:50 / /mnt/other rw,relatime - cifs //server/x rw,nobrl\n"
        << "/mnt/praxis/data" << QString();
    QTest::newRow("NFS without lock")
        << root + "41 22 0:51 / /net/orva rw - nfs server:/orva rw,vers=3,nolock\n"
        << "/net/orva"
        << "nolock";
    QTest::newRow("NFS 4 with local locks")
        << root + "41 22 0:51 / /net/orva rw - nfs4 server:/orva rw,local_lock=all\n"
        << "/net/orva/de_de"
        << "local_lock=all";
    QTest::newRow("NFS 4 with server locks")
        << root + "41 22 0:51 / /net/orva rw - nfs4 server:/orva rw,local_lock=none\n"
        << "/net/orva/de_de" << QString();
    // The deepest mount point containing the folder decides. The nfs4 mount at /net/orva lists no
    // lock option, so nolock on /net does not apply.
    QTest::newRow("nested mount decides")
        << root + "41 22 0:51 / /net rw - nfs server:/ rw,nolock\n"
            + "42 41 0:52 / /net/orva rw - nfs4 server:/orva rw\n"
        << "/net/orva/data" << QString();
    // mountinfo writes a blank as \040. It must be decoded to match the folder "/mnt/praxis
    // daten".
    QTest::newRow("blank in the mount point")
        << root + "40 22 0:50 / /mnt/praxis\\040daten rw - cifs //s/o rw,nobrl\n"
        << "/mnt/praxis daten"
        << "nobrl";
}

void SharedFolderProcessesTest::mountsWithoutLocksAreRecognised()
{
    QFETCH(QString, mount);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    const QString found = FolderLockCheck::mountReason(mount, folder);
    if (reason.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(reason), qPrintable(found));
}

// A plain fuse mount whose source is an existing local folder maps the path below the mount point
// onto that folder, so /mnt/a/data becomes the temporary folder plus /data. An sshfs source, or a
// mount that is not fuse, gives an empty result.
void SharedFolderProcessesTest::fuseMountsOfALocalFolderNameIt()
{
    QTemporaryDir dir; // the folder below must exist to be taken for one
    const QString mounts = QStringLiteral("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          "50 22 0:60 / /mnt/a rw,nosuid - fuse %1 rw,user_id=0\n"
                                          "51 22 0:61 / /mnt/b rw - fuse.sshfs host:/srv rw\n")
                               .arg(dir.path());
    const FolderLockCheck::Mount a =
        FolderLockCheck::mountOf(mounts, QStringLiteral("/mnt/a/data"));
    QCOMPARE(a.point, QStringLiteral("/mnt/a"));
    QCOMPARE(FolderLockCheck::folderBelow(a, QStringLiteral("/mnt/a/data")), dir.path() + "/data");
    const FolderLockCheck::Mount b = FolderLockCheck::mountOf(mounts, QStringLiteral("/mnt/b/x"));
    QCOMPARE(b.fileSystem, QStringLiteral("fuse.sshfs"));
    QCOMPARE(FolderLockCheck::folderBelow(b, QStringLiteral("/mnt/b/x")), QString());
    const FolderLockCheck::Mount root = FolderLockCheck::mountOf(mounts, QStringLiteral("/srv"));
    QCOMPARE(FolderLockCheck::folderBelow(root, QStringLiteral("/srv")), QString());
}

// On a local folder, the probe through the helper program finds the lock held, and check() returns
// no reason.
void SharedFolderProcessesTest::locksOfALocalFolderWorkFromTwoProcesses()
{
    QTemporaryDir dir;
    QCOMPARE(FolderLockCheck::check(dir.path(), kWriter), QString());
    // The probe's lock file goes again.
    QCOMPARE(QDir(dir.filePath(QString::fromLatin1(FileLock::kLockFolder)))
                 .entryList(QDir::Files | QDir::Hidden)
                 .size(),
             0);
}

void SharedFolderProcessesTest::probeThatFindsTheLockFreeIsReported()
{
    // A second process that takes a lock this one holds is what a mount without lock support
    // looks like; "true" exits 0, which says nothing, and is not taken for a fault either.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("probe.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script ignores its arguments and exits with 11. check() reports this as a problem,
    // unlike the exit code 0 of /bin/true.
    file.write("#!/bin/sh\nexit 11\n");
    file.close();
    // Without the execute bit, check() could not start the script at all.
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    QVERIFY(!FolderLockCheck::check(dir.path(), script).isEmpty());
    QCOMPARE(FolderLockCheck::check(dir.path(), QStringLiteral("/bin/true")), QString());
}

void SharedFolderProcessesTest::lockFilesAreTheGroupsInASharedFolder_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("lockFolderMode");
    QTest::addColumn<int>("lockFileMode");
    // The shared folder of the package (group-writable, set-group-ID) and a private one; the
    // program's umask 022 would otherwise keep the group's operators from locking.
    QTest::newRow("shared") << 02770 << 02770 << 0660;
    QTest::newRow("private") << 0700 << 0700 << 0600;
}

// The folder gets the row's mode. The umask is set to 022 like a desktop session and restored
// right after locking, so that the rest of the test process is not affected. The lock folder and
// lock file must still get the group's rights in the shared folder, 02770 and 0660, and only the
// owner's rights in the private one.
void SharedFolderProcessesTest::lockFilesAreTheGroupsInASharedFolder()
{
    QFETCH(int, folderMode);
    QFETCH(int, lockFolderMode);
    QFETCH(int, lockFileMode);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    const mode_t before = ::umask(022);
    const QString guarded = dir.filePath(QStringLiteral("Meier.orl"));
    FileLock lock(FileLock::lockPathFor(guarded));
    const FileLock::Outcome outcome = lock.lock(std::chrono::milliseconds(100));
    ::umask(before);
    QCOMPARE(outcome, FileLock::Outcome::Locked);
    struct stat info = {};
    // The lock folder is the parent of the lock path. Masking with 07777 keeps the set-group-ID
    // bit in the comparison.
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(FileLock::lockPathFor(guarded)).path()), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), lockFolderMode);
    QCOMPARE(::stat(QFile::encodeName(FileLock::lockPathFor(guarded)), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), lockFileMode);
}

QTEST_GUILESS_MAIN(SharedFolderProcessesTest)
#include "SharedFolderProcessesTest.moc"
