// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RunFolderWatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

namespace {

// Opening with WriteOnly replaces whatever the file held, which the "grow" row relies on to put a
// longer run in place of a.orv. The result is true only if the open succeeds and every byte is
// written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

/// Run files saved or deleted by another program are noticed, by the system's notification or by
/// the poll; nothing else is announced.
class RunFolderWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void changesOfRunFilesAreAnnouncedOnce_data();
    void changesOfRunFilesAreAnnouncedOnce();
    void notificationAloneIsEnough();
};

// Each row names a change that the test body makes in the folder and says whether it must lead to
// one runFilesChanged. A history file (.orl) is saved in the same folder but is not a run file, so
// it must stay silent.
void RunFolderWatchTest::changesOfRunFilesAreAnnouncedOnce_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("announced");
    QTest::newRow("a run saved") << "add" << true;
    QTest::newRow("a run deleted") << "remove" << true;
    QTest::newRow("a run replaced by a longer one") << "grow" << true;
    QTest::newRow("a history saved") << "history" << false;
    QTest::newRow("nothing") << "none" << false;
}

void RunFolderWatchTest::changesOfRunFilesAreAnnouncedOnce()
{
    QFETCH(QString, change);
    QFETCH(bool, announced);
    QTemporaryDir dir;
    // A run file exists before watching starts, so that the remove and grow rows have a file to
    // act on.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.orv")), "run"));
    RunFolderWatch watch;
    // The poll is left out here (an hour); check() is what it calls.
    watch.watch(dir.path(), std::chrono::hours(1));
    // The spy is connected only after watch(), so it counts only what follows the change.
    QSignalSpy spy(&watch, &RunFolderWatch::runFilesChanged);
    if (change == u"add")
        QVERIFY(writeFile(dir.filePath(QStringLiteral("b.orv")), "run"));
    else if (change == u"remove")
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.orv"))));
    else if (change == u"grow")
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.orv")), "a longer run"));
    else if (change == u"history")
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Meier.orl")), "history"));
    // The second check() must find nothing new: a change is announced once, not once per check. In
    // the "nothing" row, neither call may emit.
    watch.check();
    watch.check();
    QCOMPARE(spy.size(), announced ? 1 : 0);
}

// With the poll set to an hour, only the system's notification can deliver the signal inside the
// wait.
void RunFolderWatchTest::notificationAloneIsEnough()
{
    QTemporaryDir dir;
    RunFolderWatch watch;
    watch.watch(dir.path(), std::chrono::hours(1));
    QSignalSpy spy(&watch, &RunFolderWatch::runFilesChanged);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.orv")), "run"));
    // wait() runs the event loop for up to 10000 ms and returns true as soon as the signal
    // arrives.
    QVERIFY(spy.wait(10000));
}

QTEST_GUILESS_MAIN(RunFolderWatchTest)
#include "RunFolderWatchTest.moc"
