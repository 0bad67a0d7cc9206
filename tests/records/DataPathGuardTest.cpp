// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/DataPathGuard.h"

#include "records/DataFolders.h"
#include "records/ORVA_Proband.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace orva;

/// A data folder with links planted in it the way another user of a shared folder could.
class DataPathGuardTest : public QObject
{
    Q_OBJECT

private slots:
    // init runs before each test function. Each test gets a fresh folder holding data/de_de, an
    // outside folder, one client's log and a victim file, and a guard over data only.
    void init();
    void decidesByWhereThePathLeads_data();
    void decidesByWhereThePathLeads();
    void reportsARefusedPathOnce();
    void leavesPathsOutsideTheDataFoldersAlone();
    void foldersLieBelowTheInstallationUnlessNamed_data();
    void foldersLieBelowTheInstallationUnlessNamed();
    void aUserLogThatLeadsOutIsNamedButRefused();

private:
    QString data(const QString &relative) const { return m_dir->filePath("data/" + relative); }
    QString outside(const QString &relative) const
    {
        return m_dir->filePath("outside/" + relative);
    }
    /// A symbolic link whose text is `target` as given, relative or not.
    static bool plantLink(const QString &target, const QString &link)
    {
        // symlink stores the target text unchanged, so a relative target is resolved from the
        // folder of the link.
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData())
            == 0;
    }
    static void write(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("history of another client\n");
    }

    // Held by pointer so that init can replace the folder for each test, which deletes the
    // previous one together with its planted links.
    std::unique_ptr<QTemporaryDir> m_dir;
    DataPathGuard m_guard;
};

void DataPathGuardTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("data/de_de"));
    QVERIFY(root.mkpath("outside"));
    write(data("Meier-Anna.orl"));
    write(outside("victim.txt"));
    // The guard is replaced, so a reporter and any paths already refused in an earlier test are
    // gone.
    m_guard = DataPathGuard();
    m_guard.setFolders({ m_dir->filePath("data") });
}

void DataPathGuardTest::decidesByWhereThePathLeads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkTarget"); // empty: no link is planted
    QTest::addColumn<bool>("allowed");
    QTest::newRow("own file") << "Meier-Anna.orl" << QString() << true;
    QTest::newRow("file not made yet") << "Neu-Kunde.orl" << QString() << true;
    // A '@' target becomes an absolute path inside the temporary folder. Links are refused whether
    // their target exists or not, and so is a link that points at the data folder itself.
    QTest::newRow("link to a file outside") << "Opfer.orl"
                                            << "../outside/victim.txt" << false;
    QTest::newRow("absolute link outside") << "Opfer.orl"
                                           << "@outside/victim.txt" << false;
    QTest::newRow("link to a file outside not made yet") << "Opfer.orl"
                                                         << "../outside/new.txt" << false;
    QTest::newRow("dangling link") << "Opfer.orl"
                                   << "/nonexistent/folder/x" << false;
    QTest::newRow("link to the data folder itself") << "Opfer.orl"
                                                    << "." << false;
    QTest::newRow("link inside the data folder") << "Kopie.orl"
                                                 << "Meier-Anna.orl" << true;
    // Kette.orl points through de_de/.. at Opfer2.orl, and the test makes that a link to the
    // outside file, so only the end of the chain decides.
    QTest::newRow("chain that ends outside") << "Kette.orl"
                                             << "de_de/../Opfer2.orl" << false;
    // data/fremd becomes a link to the outside folder, so data/fremd/x.orv lies outside even
    // though the file is not there.
    QTest::newRow("path through a linked folder") << "fremd/x.orv"
                                                  << "@outside" << false;
}

void DataPathGuardTest::decidesByWhereThePathLeads()
{
    QFETCH(QString, name);
    QFETCH(QString, linkTarget);
    QFETCH(bool, allowed);
    if (linkTarget.startsWith('@'))
        linkTarget = m_dir->filePath(linkTarget.mid(1));
    // The link is the path itself, or the folder it is in when the path has one.
    const QString linkPath = data(name.contains('/') ? name.section('/', 0, 0) : name);
    if (!linkTarget.isEmpty())
        QVERIFY(plantLink(linkTarget, linkPath));
    if (name == "Kette.orl")
        QVERIFY(plantLink("../outside/victim.txt", data("Opfer2.orl")));
    QCOMPARE(m_guard.allows(data(name)), allowed);
}

void DataPathGuardTest::reportsARefusedPathOnce()
{
    QVERIFY(plantLink(outside("victim.txt"), data("Opfer.orl")));
    QStringList reports;
    // The reporter receives the refused path and where it leads.
    m_guard.setReporter(
        [&](const QString &path, const QString &target) { reports << path + " -> " + target; });
    QVERIFY(!m_guard.allows(data("Opfer.orl")));
    QVERIFY(!m_guard.allows(data("Opfer.orl"))); // the save after the load: no second box
    QCOMPARE(reports.size(), 1);
    // The reported target is the canonical path of the outside file.
    QCOMPARE(reports[0],
             data("Opfer.orl") + " -> " + QFileInfo(outside("victim.txt")).canonicalFilePath());
}

void DataPathGuardTest::leavesPathsOutsideTheDataFoldersAlone()
{
    // A file the operator chose with "save under a name" may be anywhere, a link included.
    QVERIFY(plantLink(outside("victim.txt"), outside("chosen.orv")));
    // Paths outside the guarded folders are allowed, whether they are links or plain files.
    QVERIFY(m_guard.allows(outside("chosen.orv")));
    QVERIFY(m_guard.allows(outside("victim.txt")));
}

void DataPathGuardTest::foldersLieBelowTheInstallationUnlessNamed_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("expected"); // media, data, own lists
    // With no folder named, media and data lie below the installation and the own lists in its bin
    // folder. A named folder replaces all three. With neither, media and data fall to the root and
    // there are no own lists.
    QTest::addRow("portable") << "/opt/orva" << QString()
                              << QStringList { "/opt/orva/media", "/opt/orva/data",
                                               "/opt/orva/bin/ORVA.ors" };
    QTest::addRow("shared") << "/opt/orva"
                            << "/srv/orva"
                            << QStringList { "/srv/orva/media", "/srv/orva/data",
                                             "/srv/orva/ORVA.ors" };
    // Without an installation folder the own lists would be at the root of the disk.
    QTest::addRow("no installation")
        << QString() << QString() << QStringList { "/media", "/data", QString() };
    QTest::addRow("no installation, named")
        << QString() << "/srv/orva"
        << QStringList { "/srv/orva/media", "/srv/orva/data", QString() };
}

void DataPathGuardTest::foldersLieBelowTheInstallationUnlessNamed()
{
    QFETCH(QString, base);
    QFETCH(QString, named);
    QFETCH(QStringList, expected);
    DataFolders::Locations locations;
    // Locations stays default unless a folder is named.
    if (!named.isEmpty())
        locations = { named + "/media", named + "/data", named + "/ORVA.ors" };
    const DataFolders folders(base, locations);
    QCOMPARE(QStringList({ folders.mediaFolder(), folders.dataFolder(), folders.ownListsFile() }),
             expected);
}

void DataPathGuardTest::aUserLogThatLeadsOutIsNamedButRefused()
{
    QVERIFY(plantLink(outside("victim.txt"), data("Link-Anna.orl")));
    DataFolders folders(m_dir->path());
    folders.guard().setFolders({ m_dir->filePath("data") });
    ORVA_Proband client;
    client.setFirstName("Anna");
    QString path;
    // userLogPath returns 1 with no last name and leaves the path empty, 0 for an allowed log at
    // data/Last-First.orl, and 2 for a log whose link leads out.
    QCOMPARE(folders.userLogPath(client, path, true), 1); // no last name
    QVERIFY(path.isEmpty());
    client.setLastName("Meier");
    QCOMPARE(folders.userLogPath(client, path, true), 0);
    QCOMPARE(path, data("Meier-Anna.orl"));
    client.setLastName("Link");
    QCOMPARE(folders.userLogPath(client, path, true), 2);
    QCOMPARE(path, data("Link-Anna.orl")); // named, so that callers know what they leave alone
}

QTEST_GUILESS_MAIN(DataPathGuardTest)
#include "DataPathGuardTest.moc"
