// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AnswerReviewDialog.h"

#include "dialogs/AnswerWaveView.h"
#include "support/StringTable.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace orva;

namespace {

// A fixed clock is handed to AnswerReview so that every correction it logs carries this time,
// which the saved log is compared against.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

/// Two answers of a pre-test: 1 s each, a vowel from 0.8 s; the voice key fired at 0.81 s.
AnswerReview review()
{
    // Mark positions are sample indices at 44100 Hz. The syllable starts at 13230 (0.3 s), the
    // acoustic onset is at 35280 (0.8 s) and the voice key is at 35721 (0.81 s), 441 samples (10
    // ms) later.
    AnswerSet set;
    for (int presentation : { 1, 2 }) {
        StoredAnswer answer;
        answer.marks.presentation = presentation;
        answer.marks.syllableStart = 13230;
        answer.marks.voiceKey = 35721;
        answer.marks.acousticOnset = 35280;
        answer.marks.kind = QStringLiteral("voicing");
        answer.samples.assign(44100, 0);
        // Silence up to the acoustic onset, then a 180 Hz sine of amplitude 8000 to the end of the
        // second.
        for (size_t i = 35280; i < 44100; ++i)
            answer.samples[i] = qint16(8000 * std::sin(2 * M_PI * 180 * double(i) / 44100));
        set.answers.push_back(answer);
    }
    // The stored measurements are 510 ms and 640 ms, both Right. The 2000 is the same value later
    // passed to AnswerReview::encoded, and "Dr. Berg" is the name logged as `who` for each
    // correction.
    return AnswerReview({ { 0, 510, Right }, { 1, 640, Right } }, set, 2000,
                        QStringLiteral("Dr. Berg"), [] { return kNow; });
}

} // namespace

/// The review window with real key events and clicks, offscreen.
class AnswerReviewDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void keysMoveAndTakeTheOnsetAndTheSavedLogAgreesWithTheRun();
    void aClickPutsTheMarkAndSpacePlaysFromIt();
    void picturesInGermanAndEnglishShowEveryText_data();
    void picturesInGermanAndEnglishShowEveryText();
};

void AnswerReviewDialogTest::keysMoveAndTakeTheOnsetAndTheSavedLogAgreesWithTheRun()
{
    AnswerReview reviewed = review();
    AnswerReviewDialog dialog(reviewed, StringTable::german(), {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Before any key press, the onset mark sits on the voice key.
    QCOMPARE(reviewed.onsetMark(), 35721); // the stored value's place: the voice key

    // Shift+Left moves 441 samples earlier and a plain Right moves 44 samples later, so the mark
    // ends at 35721 - 441 + 44 = 35324.
    QTest::keyClick(&dialog, Qt::Key_Left, Qt::ShiftModifier); // 10 ms earlier
    QTest::keyClick(&dialog, Qt::Key_Right); // 1 ms later
    QCOMPARE(reviewed.onsetMark(), 35721 - 441 + 44);
    // Return takes the mark. It is 397 samples, about 9 ms, before the voice key, so 510 ms
    // becomes 501 ms.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(reviewed.measurements()[0].reactionTime, 501);
    QTest::keyClick(&dialog, Qt::Key_Down);
    QCOMPARE(reviewed.current(), 1);
    // A jumps to the acoustic onset at 35280 and takes it. That is 441 samples, or 10 ms, earlier,
    // so 640 ms becomes 630 ms.
    QTest::keyClick(&dialog, Qt::Key_A); // the acoustic onset, 10 ms before the voice key
    QCOMPARE(reviewed.measurements()[1].reactionTime, 630);
    QTest::keyClick(&dialog, Qt::Key_2); // wrong after all
    QCOMPARE(reviewed.measurements()[1].result, int(Wrong));
    QTest::keyClick(&dialog, Qt::Key_PageUp);
    QCOMPARE(reviewed.current(), 0);
    // After PageUp back to the first answer, the German label shows its position as "1 von 2".
    QVERIFY(dialog.findChild<QLabel *>()->text().contains(QStringLiteral("1 von 2")));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());

    // Saved beside a run file: the log's newest value per presentation is what the run holds.
    QTemporaryDir folder;
    // An empty run file is created first, because the recordings are saved beside a run file that
    // already exists.
    const QString runFile = folder.filePath(QStringLiteral("run.orv"));
    QFile file(runFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(AnswerRecordings::save(runFile, reviewed.set()).ok());
    const Result<AnswerSet> back = AnswerRecordings::load(runFile);
    QVERIFY(back.ok());
    const std::vector<MarkCorrection> &log = back.value().corrections;
    // One row is logged per taken change: the two new times and the second answer's change to
    // Wrong.
    QCOMPARE(log.size(), size_t(3));
    QMap<int, QString> newest;
    for (const MarkCorrection &row : log) {
        QCOMPARE(row.who, QStringLiteral("Dr. Berg"));
        QCOMPARE(row.when, kNow);
        // Rows are read in log order, so the map keeps the last value logged for each
        // presentation.
        newest[row.presentation] = row.newValue;
    }
    QCOMPARE(newest[1], QString::number(AnswerReview::encoded(reviewed.measurements()[0], 2000)));
    QCOMPARE(newest[2], QString::number(AnswerReview::encoded(reviewed.measurements()[1], 2000)));
    // A Wrong answer of 630 ms is encoded with a minus sign.
    QCOMPARE(newest[2], QStringLiteral("-630"));
    // The first row's old value is the stored 510.
    QCOMPARE(log[0].oldValue, QStringLiteral("510"));
    // The voice key's own mark stays in the marks.
    QCOMPARE(back.value().answers[0].marks.voiceKey, std::optional<qint64>(35721));
}

void AnswerReviewDialogTest::aClickPutsTheMarkAndSpacePlaysFromIt()
{
    AnswerReview reviewed = review();
    QList<qint64> played;
    AnswerReviewDialog dialog(reviewed, StringTable::german(),
                              [&](const StoredAnswer &, qint64 from) { played.append(from); }, {});
    dialog.resize(800, 500);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<AnswerWaveView *>();
    QVERIFY(view);
    // xOf() maps a sample to an x position in the view; sampleAt() maps back. The mark lands on
    // sampleAt(x), which can differ from 30000 by at most one pixel's worth of samples, 44100 /
    // width, plus one for rounding.
    const int x = view->xOf(30000);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, view->height() / 2));
    QCOMPARE(reviewed.onsetMark(), view->sampleAt(x));
    QVERIFY(std::abs(reviewed.onsetMark() - 30000) <= 44100 / view->width() + 1);
    // Space plays from the current mark, and P plays from the start of the recording, sample 0.
    QTest::keyClick(&dialog, Qt::Key_Space);
    QTest::keyClick(&dialog, Qt::Key_P);
    QCOMPARE(played, QList<qint64>({ reviewed.onsetMark(), 0 }));
    // A click only moves the mark; it changes nothing until the mark is taken.
    QVERIFY(!reviewed.hasChanges()); // a click alone takes nothing
}

void AnswerReviewDialogTest::picturesInGermanAndEnglishShowEveryText_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("de_de") << QStringLiteral("de_de");
    QTest::newRow("en_uk") << QStringLiteral("en_uk");
}

void AnswerReviewDialogTest::picturesInGermanAndEnglishShowEveryText()
{
    // The real string table for each language is loaded from the resources folder, not the
    // built-in German one.
    QFETCH(QString, code);
    const Result<StringTable> loaded =
        StringTable::load(QStringLiteral(ORVA_RESOURCES_DIR "/strings/%1.txt").arg(code));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    AnswerReview reviewed = review();
    // The mark is moved 4 ms earlier before the dialog opens, so the picture shows a moved,
    // untaken mark.
    reviewed.moveMarkMs(-4);
    AnswerReviewDialog dialog(reviewed, loaded.value(), {}, {});
    dialog.resize(900, 620);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList missing;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        missing << label->text().split(u' ').filter(QRegularExpression(QStringLiteral("^#")));
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        missing << button->text().split(u' ').filter(QRegularExpression(QStringLiteral("^#")));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u',')));
    QVERIFY(QDir().mkpath(QStringLiteral(ORVA_ARTEFACTS_DIR)));
    const QString path =
        QStringLiteral(ORVA_ARTEFACTS_DIR "/dialog-answer-review-%1.png").arg(code);
    // A screenshot of the dialog is saved per language into the artefacts folder.
    QVERIFY(dialog.grab().toImage().save(path));
}

QTEST_MAIN(AnswerReviewDialogTest)
#include "AnswerReviewDialogTest.moc"
