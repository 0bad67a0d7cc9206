// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StartupChecks.h"

#include "engine/ORVA_Experiment.h"
#include "fakes/RecordingMessageBoxes.h"
#include "records/Settings.h"
#include "support/StringTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

/// The checks before the window opens: each one that fails tells the operator, in the right box.
class StartupChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void missingDataFolderIsOfferedBackToTheDefault_data();
    void missingDataFolderIsOfferedBackToTheDefault();
    void materialWithoutRecordingsEndsTheProgramWithItsBox();
};

void StartupChecksTest::missingDataFolderIsOfferedBackToTheDefault_data()
{
    // exists decides whether the chosen folder is created. answer is queued for the one box that
    // may appear, boxes is the expected number of boxes, and reset says whether the setting must
    // fall back to the default.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("reset");
    // When the chosen folder exists, no box is shown and the queued answer is never used.
    QTest::newRow("existing folder asks nothing") << true << int(MessageAnswer::Yes) << 0 << false;
    QTest::newRow("Yes goes back to the default") << false << int(MessageAnswer::Yes) << 1 << true;
    QTest::newRow("No keeps the setting") << false << int(MessageAnswer::No) << 1 << false;
}

void StartupChecksTest::missingDataFolderIsOfferedBackToTheDefault()
{
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(int, boxes);
    QFETCH(bool, reset);
    QTemporaryDir base;
    // The default folder "data" is created under the base, so a reset lands on a folder that
    // exists.
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("data")));
    const QString chosen = base.filePath(QStringLiteral("chosen"));
    if (exists)
        QVERIFY(QDir(base.path()).mkdir(QStringLiteral("chosen")));
    Settings settings;
    // The defaults are set for the base first, and only then is the data directory replaced by the
    // chosen path.
    settings.setDefaults(base.path());
    settings.dataDirectory = chosen;
    QCOMPARE(settings.hasDataDirectory(), exists);
    test::RecordingMessageBoxes messageBoxes;
    // The fake box returns the queued answer for the box it records.
    messageBoxes.answers << static_cast<MessageAnswer>(answer);

    // The check reports whether a usable folder is set once it has finished. That is true when the
    // chosen one existed, or when the operator let it go back to the default.
    const bool found = StartupChecks::dataDirectory(
        settings, Settings::defaultDataDirectory(base.path()), messageBoxes, StringTable::german());
    QCOMPARE(messageBoxes.boxes.size(), boxes);
    // Yes swaps the setting for base/data. No keeps the missing chosen path.
    QCOMPARE(settings.dataDirectory, reset ? base.filePath(QStringLiteral("data")) : chosen);
    QCOMPARE(found, exists || reset);
    if (boxes) {
        const test::RecordingMessageBoxes::Box &box = messageBoxes.boxes[0];
        QCOMPARE(box.title, QStringLiteral("ORVA Fehler"));
        QCOMPARE(box.icon, MessageIcon::Question);
        QCOMPARE(box.buttons, MessageButtons::YesNo);
        // The question names the missing folder by its full chosen path, inside the German text of
        // the string table.
        QCOMPARE(
            box.text,
            QString::fromUtf8("Das vom Benutzer eingestellte Verzeichnis für die Klientendaten ")
                + chosen
                + QString::fromUtf8(" wurde nicht gefunden. Soll es auf den Standardwert "
                                    "\"...\\ORVA\\data\" zurückgesetzt werden?"));
    }
}

void StartupChecksTest::materialWithoutRecordingsEndsTheProgramWithItsBox()
{
    // An experiment with no material loaded fails the check and shows exactly one error box.
    ORVA_Experiment empty;
    test::RecordingMessageBoxes boxes;
    QVERIFY(!StartupChecks::materialComplete(empty, boxes, StringTable::german()));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].icon, MessageIcon::Error);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("ORVA Fehler"));

    // The name tables stand in for the recordings: a material that a run can use.
    ORVA_Experiment material;
    material.setLanguage(DE_DE, false, false);
    material.material().createSyllableLists();
    // The recorded boxes are cleared, so the second check must add none of its own.
    boxes.boxes.clear();
    QVERIFY(StartupChecks::materialComplete(material, boxes, StringTable::german()));
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_GUILESS_MAIN(StartupChecksTest)
#include "StartupChecksTest.moc"
