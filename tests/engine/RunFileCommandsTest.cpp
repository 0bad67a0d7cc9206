// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunFileCommands.h"

#include "engine/AnswerKeeping.h"
#include "engine/AnswerRunEvents.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "fakes/ManualClock.h"
#include "fakes/RecordingMessageBoxes.h"
#include "fakes/ScriptedRunOutput.h"
#include "support/StringTable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;
using namespace orva::test;

namespace {

/// What the window around the file commands is told, counted.
class CountingView final : public RunFileView
{
public:
    // Each override only counts its call, except resetRun, which keeps every flag it was given in
    // call order so a test can see which resets also cleared the client.
    void storeComment() override { ++comments; }
    void showClient() override { ++clients; }
    void resetRun(bool resetClient) override { resets.append(resetClient); }
    void runFilesChanged() override { ++filesChanged; }
    void stateChanged() override { ++states; }
    void runOpened() override { ++runsOpened; }
    int comments = 0;
    int runsOpened = 0;
    int clients = 0;
    QList<bool> resets;
    int filesChanged = 0;
    int states = 0;
};

/// Answers Save As with a path set by the test; empty cancels.
class FixedPath final : public SavePathChooser
{
public:
    // Folder and proposed name are stored joined by '|' so one string check can test both; the
    // other two arguments are ignored, and answer is returned unchanged on every call.
    QString choosePath(const QString &folder,
                       const QString &proposed,
                       const QString &,
                       const QString &) override
    {
        asked.append(folder + QLatin1Char('|') + proposed);
        return answer;
    }
    QString answer;
    QStringList asked;
};

/// A finished pre-test of "Meier, Anna" with a stand-in material, ready to be saved into a data
/// folder of the test's own.
struct Session
{
    // The de_de subfolder is made before any save because runFiles() and the proposed Save As
    // folder both look there; the client gets a last and first name so save() has a name to build
    // the file name from.
    Session()
    {
        QDir(data.path()).mkpath(QStringLiteral("de_de"));
        dataDirectory = data.path();
        experiment.setLanguage(DE_DE, false, false);
        experiment.material().createSyllableLists();
        experiment.client().setLastName(QStringLiteral("Meier"));
        experiment.client().setFirstName(QStringLiteral("Anna"));
        experiment.client().birthday() = ORVA_Date(15, 6, 2000);
        files.setSavePathChooser(&chooser);
        files.setAnswerKeeping(&keeping);
        controller.setEvents(&answerEvents); // a run's start drops the answers, as in the window
        // Idle is the program state from which finishPreTest() can start a pre-test.
        controller.setProgramState(ProgramState::Idle);
    }

    // Simulates a complete pre-test of 12 presentations: after the start the output is moved on
    // 2250 ms, then each answer is given 600,000 µs (600 ms) after its syllable began, and the
    // output is moved to its next "wait" before the following one.
    void finishPreTest()
    {
        controller.onStartPreTest();
        output.advanceMs(2250);
        for (int i = 0; i < 12; ++i) {
            clock.setUs(controller.syllableStartUs() + 600'000);
            controller.onAudioInput(clock.nowUs());
            output.advanceMs(output.msUntil("wait"));
        }
    }
    // Only plain files ending in .orv directly in de_de, sorted by name, so recordings folders are
    // never counted and value(0) is the first run file by name.
    QStringList runFiles() const
    {
        return QDir(data.filePath(QStringLiteral("de_de")))
            .entryList({ QStringLiteral("*.orv") }, QDir::Files, QDir::Name);
    }

    // Members are built in declaration order, so each one here must come before those that take
    // it: the clock before output, and experiment, output, clock and boxes before controller;
    // moving one further down would hand a reference to an unbuilt object.
    QTemporaryDir data;
    QString dataDirectory;
    ManualClock clock;
    ScriptedRunOutput output { clock };
    RecordingMessageBoxes boxes;
    ORVA_Experiment experiment;
    RunController controller { experiment, output, clock, boxes, StringTable::german() };
    CountingView view;
    FixedPath chooser;
    AnswerKeeping keeping;
    // The first callback returns no value for any input and the second always returns true.
    AnswerRunEvents answerEvents { keeping,
                                   controller,
                                   experiment,
                                   clock,
                                   [](qint64) { return std::optional<qint64>(); },
                                   [] { return true; } };
    // The unsaved-run path lies inside this session's temporary folder, so two Sessions in one
    // test never share it and the tests copy the file between them by hand.
    RunFileCommands files { experiment,    controller,
                            dataDirectory, data.filePath(QStringLiteral("unsaved-run.orv")),
                            boxes,         StringTable::german(),
                            view };
};

/// Two recorded answers and one correction, as a review leaves them.
AnswerSet recordedAnswers()
{
    // Builds presentations 1 and 3: voiceKey is 13230 + 441 = 13671 and 13230 + 1323 = 14553,
    // acousticOnset is 13630 and 14430, and the 20000 samples are all 100 or all 300, so the two
    // recordings can't be swapped unnoticed.
    AnswerSet set;
    for (int presentation : { 1, 3 }) {
        StoredAnswer answer;
        answer.marks.presentation = presentation;
        answer.marks.syllableStart = 13230;
        answer.marks.voiceKey = 13230 + 441 * presentation;
        answer.marks.acousticOnset = 13230 + 400 * presentation;
        answer.marks.kind = QStringLiteral("burst");
        answer.samples.assign(20000, qint16(100 * presentation));
        set.answers.push_back(answer);
    }
    // One correction, for presentation 3, from "612" to "598", so the correction list is compared
    // too and not just the answers.
    set.corrections.push_back({ 3, QStringLiteral("Messung"), QStringLiteral("612"),
                                QStringLiteral("598"), QStringLiteral("Dr. Berg"),
                                QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) });
    return set;
}

/// The answers as the run file's recordings hold them.
AnswerSet answersBeside(const QString &runFile)
{
    // A failed load gives an empty set, so a missing recordings folder shows up as a mismatch in
    // sameAnswers rather than stopping the test here.
    Result<AnswerSet> read = AnswerRecordings::load(runFile);
    return read.ok() ? read.value() : AnswerSet();
}

/// The stored value of measurement `k` (from 1) in a run file; nothing when it has none.
std::optional<int> storedMeasurement(const QString &runFile, int k)
{
    // An unreadable or missing file gives no value, which the callers compare against an expected
    // value or treat as absent.
    QFile file(runFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The key must stand on its own line between CRLF pairs and be followed directly by '=', so
    // for k = 1 "Messung1=" matches but "Messung12=" does not; a value on the file's first line or
    // with LF-only endings is not found.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\r\\nMessung%1=(-?\\d+)\\r\\n").arg(k))
            .match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
}

// Answers are compared pairwise in order and only by marks and samples; any other field of
// StoredAnswer is ignored, while the correction lists must be equal as a whole.
bool sameAnswers(const AnswerSet &a, const AnswerSet &b)
{
    if (a.answers.size() != b.answers.size() || a.corrections != b.corrections)
        return false;
    for (size_t i = 0; i < a.answers.size(); ++i) {
        if (a.answers[i].marks != b.answers[i].marks
            || a.answers[i].samples != b.answers[i].samples)
            return false;
    }
    return true;
}

} // namespace

/// New, Save, Save As, the question before a run is lost, and the run kept when the program is
/// ended from outside — without a window.
class RunFileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void saveNamesTheFileAfterClientAndRunOnce();
    void clientWithoutANameIsToldWhyAndNothingIsWritten();
    void saveAsAddsTheExtensionAndAsksBeforeReplacing();
    void questionBeforeARunIsLostHonoursCancelAndNo();
    void runKeptAtTerminationIsOfferedAtTheNextStart();
    void recordedAnswersAreSavedWithTheRunFileAndDroppedWithANewRun();
    void recordedAnswersOfTheRunKeptAtTerminationComeBackWithIt();
    // The _data slot supplies the rows; QTest runs the slot of the same name without the suffix
    // once per row.
    void savingACorrectedRunReplacesItsOwnFile_data();
    void savingACorrectedRunReplacesItsOwnFile();
    void correctedRunKeptAtTerminationGoesBackIntoItsOwnFile();
};

// A first save names and writes the file; once the run is saved, neither a second save nor the
// question before a run is lost writes or asks anything.
void RunFileCommandsTest::saveNamesTheFileAfterClientAndRunOnce()
{
    Session session;
    // Before any run the command refuses and nothing is written.
    QVERIFY(!session.files.save()); // nothing to save yet
    session.finishPreTest();
    QCOMPARE(session.controller.runState(), RunState::Finished);
    QVERIFY(session.files.save());
    const QStringList saved = session.runFiles();
    QCOMPARE(saved.size(), 1);
    QVERIFY2(saved[0].startsWith(QStringLiteral("Meier-Anna_")) && saved[0].endsWith("12.orv"),
             qPrintable(saved[0]));
    QCOMPARE(session.controller.runState(), RunState::Saved);
    QCOMPARE(session.view.filesChanged, 1);
    QVERIFY(session.view.comments >= 1); // the comment field reached the model first
    // The one box so far is the information shown after the successful save.
    QCOMPARE(session.boxes.boxes.size(), 1);
    QCOMPARE(session.boxes.boxes[0].icon, MessageIcon::Information);
    // A saved run is not written a second time under a new name.
    QVERIFY(!session.files.save());
    QCOMPARE(session.runFiles().size(), 1);
    // A saved run needs no question, so this returns true and the box count stays at one.
    QVERIFY(session.files.askToSaveUnsaved());
    QCOMPARE(session.boxes.boxes.size(), 1);
}

// The name is cleared only after the run has finished, so the refusal comes from the name check
// and not from the run state.
void RunFileCommandsTest::clientWithoutANameIsToldWhyAndNothingIsWritten()
{
    Session session;
    session.finishPreTest();
    session.experiment.client().setLastName(QString());
    QVERIFY(!session.files.save());
    QVERIFY(!session.files.saveAs());
    QVERIFY(session.runFiles().isEmpty());
    QVERIFY(session.chooser.asked.isEmpty()); // refused before the dialog
    // One error box for each of the two commands, and the state stays Finished because nothing was
    // saved.
    QCOMPARE(session.boxes.boxes.size(), 2);
    QCOMPARE(session.boxes.boxes[0].text,
             QString::fromUtf8("Bitte geben Sie einen gültigen Namen ein."));
    QCOMPARE(session.boxes.boxes[0].icon, MessageIcon::Error);
    QCOMPARE(session.controller.runState(), RunState::Finished);
}

// An empty answer from the chooser cancels, and the folder and proposed name it was offered are
// checked afterwards.
void RunFileCommandsTest::saveAsAddsTheExtensionAndAsksBeforeReplacing()
{
    Session session;
    session.finishPreTest();
    session.chooser.answer = QString();
    QVERIFY(!session.files.saveAs()); // cancelled
    QVERIFY(session.chooser.asked[0].startsWith(session.data.path() + QStringLiteral("/de_de|")));
    QVERIFY(session.chooser.asked[0].contains(QStringLiteral("|Meier-Anna_")));

    QTemporaryDir elsewhere;
    // The answer has no extension; the file must appear as copy.orv.
    session.chooser.answer = elsewhere.filePath(QStringLiteral("copy"));
    QVERIFY(session.files.saveAs());
    const QString copy = elsewhere.filePath(QStringLiteral("copy.orv"));
    QVERIFY(QFile::exists(copy));
    QCOMPARE(session.controller.runState(), RunState::Saved);

    // The same name again: the question; No keeps the file as it was.
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    session.boxes.answers << MessageAnswer::No;
    // The queued No refuses the replacement, so saveAs fails and the marker is still the whole
    // content.
    QVERIFY(!session.files.saveAs());
    QCOMPARE(session.boxes.boxes.last().icon, MessageIcon::Question);
    // The question names the path in the platform's own separators.
    QVERIFY(session.boxes.boxes.last().text.contains(QDir::toNativeSeparators(copy)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
}

// Answers are taken from the queue in order: Cancel makes the call return false, and No lets the
// run be lost while writing nothing and leaving the state at Finished.
void RunFileCommandsTest::questionBeforeARunIsLostHonoursCancelAndNo()
{
    Session session;
    session.finishPreTest();
    session.boxes.answers << MessageAnswer::Cancel;
    QVERIFY(!session.files.askToSaveUnsaved());
    QCOMPARE(session.boxes.boxes.last().buttons, MessageButtons::YesNoCancel);
    session.boxes.answers << MessageAnswer::No;
    QVERIFY(session.files.askToSaveUnsaved());
    QVERIFY(session.runFiles().isEmpty());
    QCOMPARE(session.controller.runState(), RunState::Finished);
    // Yes saves it.
    const int before = session.boxes.boxes.size();
    QVERIFY(session.files.askToSaveUnsaved());
    QCOMPARE(session.boxes.boxes.size(), before + 2); // the question and the saved notice
    QCOMPARE(session.runFiles().size(), 1);
}

// Ending from outside writes the run to the unsaved-run path with no box shown and nothing in
// de_de.
void RunFileCommandsTest::runKeptAtTerminationIsOfferedAtTheNextStart()
{
    Session ended;
    ended.finishPreTest();
    ended.files.closeForTermination();
    QVERIFY(ended.boxes.boxes.isEmpty()); // nobody is there to answer
    QVERIFY(QFile::exists(ended.files.unsavedRunPath()));
    QVERIFY(ended.runFiles().isEmpty());

    Session next;
    // QFile::copy moves only the run file into the second session's own unsaved path.
    QVERIFY(QFile::copy(ended.files.unsavedRunPath(), next.files.unsavedRunPath()));
    // The name is cleared so the test can show that accepting the offer brings the client back
    // from the kept file.
    next.experiment.client().setLastName(QString());
    next.files.offerUnsavedRun(DE_DE);
    QCOMPARE(next.boxes.boxes.size(), 1);
    QVERIFY(next.boxes.boxes[0].text.contains(QStringLiteral("Meier, Anna")));
    // All 12 presentations of the first session come back with the kept run.
    QCOMPARE(next.experiment.sequence().count(), 12);
    QCOMPARE(next.experiment.client().lastName().value_or(QString()), QStringLiteral("Meier"));
    QCOMPARE(next.controller.runState(), RunState::Finished);
    QCOMPARE(next.view.runsOpened, 1); // shown as a finished run, not behind the guide
    QVERIFY(next.files.save());
    QCOMPARE(next.runFiles().size(), 1);
}

// Answers set before save are written into a folder beside the run file, with the same permissions
// as the run file.
void RunFileCommandsTest::recordedAnswersAreSavedWithTheRunFileAndDroppedWithANewRun()
{
    Session session;
    session.finishPreTest();
    session.keeping.setAnswers(recordedAnswers());
    QVERIFY(session.files.save());
    const QString runFile = session.data.filePath("de_de/" + session.runFiles().value(0));
    QVERIFY(sameAnswers(answersBeside(runFile), recordedAnswers()));
    const QFileInfo folder(AnswerRecordings::folderOf(runFile));
    QVERIFY(folder.isDir());
    QCOMPARE(QFileInfo(folder.filePath() + "/answer01.flac").permissions(),
             QFileInfo(runFile).permissions());

    // Saved as a new file over one that had recordings: the old recordings go, none stay.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("copy.orv"));
    // The copy gets recordings of its own so that replacing it can show the old ones are removed.
    QVERIFY(QFile::copy(runFile, copy));
    QVERIFY(AnswerRecordings::save(copy, recordedAnswers()).ok());
    session.boxes.answers << MessageAnswer::No; // not for the same client
    // The No answer here is to whether the new run is for the same client; either way the kept
    // answers are emptied.
    session.files.newRun();
    QVERIFY(session.keeping.answers().answers.empty());
    session.finishPreTest();
    session.boxes.answers << MessageAnswer::Yes; // replace the file
    session.chooser.answer = copy;
    // The Yes queued above allows replacing copy.orv; the new run has no recordings, so its
    // recordings folder must not exist afterwards.
    QVERIFY(session.files.saveAs());
    QVERIFY(!QFileInfo::exists(AnswerRecordings::folderOf(copy)));
    QVERIFY(sameAnswers(answersBeside(runFile), recordedAnswers())); // the first run keeps its own
}

// Answers kept at termination are stored beside the unsaved-run file and come back when the kept
// run is accepted.
void RunFileCommandsTest::recordedAnswersOfTheRunKeptAtTerminationComeBackWithIt()
{
    Session ended;
    ended.finishPreTest();
    ended.keeping.setAnswers(recordedAnswers());
    ended.files.closeForTermination();
    QVERIFY(sameAnswers(answersBeside(ended.files.unsavedRunPath()), recordedAnswers()));

    Session next;
    QVERIFY(QFile::copy(ended.files.unsavedRunPath(), next.files.unsavedRunPath()));
    // The copy took only the run file, so its recordings are saved beside the new path by hand.
    QVERIFY(AnswerRecordings::save(next.files.unsavedRunPath(), recordedAnswers()).ok());
    next.boxes.answers << MessageAnswer::Yes;
    next.files.offerUnsavedRun(DE_DE);
    QVERIFY(sameAnswers(next.keeping.answers(), recordedAnswers()));
    // The kept run is the program's again: no copy of the recordings is left behind.
    QVERIFY(!QFileInfo::exists(next.files.unsavedRunPath()));
    QVERIFY(!QFileInfo::exists(AnswerRecordings::folderOf(next.files.unsavedRunPath())));
    // Saving the restored run writes its recordings beside the new run file in de_de.
    QVERIFY(next.files.save());
    const QString runFile = next.data.filePath("de_de/" + next.runFiles().value(0));
    QVERIFY(sameAnswers(answersBeside(runFile), recordedAnswers()));
}

/// What happens to a saved run before the run at hand is corrected and saved.
enum class BeforeCorrection {
    OpenedFromItsFile, ///< opened again from the data folder, as the client database does
    KeptOpen, ///< saved, then reviewed without being opened again
    OpenedFileDeletedMeanwhile, ///< opened; then another workstation deleted its file
    OpenedThenNewRun, ///< opened; then File > New and a run of its own
    OpenedThenRunStarted, ///< opened; then a run started straight away
};

// intoTheFirstFile is true only when the corrected run is still the one in the first file and that
// file still exists; runFiles is 2 in the rows where a second run was recorded.
void RunFileCommandsTest::savingACorrectedRunReplacesItsOwnFile_data()
{
    QTest::addColumn<BeforeCorrection>("before");
    QTest::addColumn<bool>("intoTheFirstFile"); // the save replaces the file saved first
    QTest::addColumn<int>("runFiles");
    QTest::newRow("opened from its file") << BeforeCorrection::OpenedFromItsFile << true << 1;
    QTest::newRow("saved and kept open") << BeforeCorrection::KeptOpen << true << 1;
    QTest::newRow("its file deleted meanwhile")
        << BeforeCorrection::OpenedFileDeletedMeanwhile << false << 1;
    QTest::newRow("opened, then File > New and a run")
        << BeforeCorrection::OpenedThenNewRun << false << 2;
    QTest::newRow("opened, then a run started")
        << BeforeCorrection::OpenedThenRunStarted << false << 2;
}

// Saves a run with recordings, puts it through one of the cases of BeforeCorrection, corrects
// measurement 1 and saves again, then checks which file holds the correction.
void RunFileCommandsTest::savingACorrectedRunReplacesItsOwnFile()
{
    QFETCH(BeforeCorrection, before);
    QFETCH(bool, intoTheFirstFile);
    QFETCH(int, runFiles);
    Session session;
    session.finishPreTest();
    session.keeping.setAnswers(recordedAnswers());
    QVERIFY(session.files.save());
    const QString first = session.data.filePath("de_de/" + session.runFiles().value(0));
    const std::optional<int> measuredFirst = storedMeasurement(first, 1);
    // The first file must already hold a positive measurement 1 for the later +37 to be told
    // apart.
    QVERIFY(measuredFirst && *measuredFirst > 0);
    // Opens the first file as loading does: File > New for the same client, read() must return 0,
    // then the loaded states, and openedFromFile brings back the recordings beside the file.
    const auto openFirst = [&] {
        session.boxes.answers << MessageAnswer::Yes; // File > New: the same client
        session.files.newRun();
        QCOMPARE(session.experiment.read(first), 0);
        session.controller.setProgramState(ProgramState::DataLoaded);
        session.controller.setRunState(RunState::Loaded);
        session.files.openedFromFile(first);
        QVERIFY(sameAnswers(session.keeping.answers(), recordedAnswers()));
    };
    switch (before) {
    case BeforeCorrection::OpenedFromItsFile:
        openFirst();
        break;
    case BeforeCorrection::KeptOpen:
        break;
    case BeforeCorrection::OpenedFileDeletedMeanwhile:
        openFirst();
        // The recordings are removed first, then the run file, so neither is left in the folder.
        QVERIFY(AnswerRecordings::remove(first).ok());
        QVERIFY(QFile::remove(first));
        break;
    case BeforeCorrection::OpenedThenNewRun:
        openFirst();
        // A new run for the same client, finished and given recordings, so the save below belongs
        // to a run other than the first file's.
        session.boxes.answers << MessageAnswer::Yes;
        session.files.newRun();
        session.finishPreTest();
        session.keeping.setAnswers(recordedAnswers());
        break;
    case BeforeCorrection::OpenedThenRunStarted:
        openFirst();
        session.finishPreTest();
        session.keeping.setAnswers(recordedAnswers());
        break;
    }

    // The review's correction taken over, as the window does it.
    const int corrected = *measuredFirst + 37;
    // The value is changed first, then the statistics are worked out again from it.
    session.experiment.sequence().at(0).reactionTime = corrected;
    session.experiment.calcStatistics();
    AnswerSet reviewed = session.keeping.answers();
    // The correction records old and new value as text, for measurement 1.
    reviewed.corrections.push_back({ 1, QStringLiteral("Messung"), QString::number(*measuredFirst),
                                     QString::number(corrected), QStringLiteral("Dr. Berg"),
                                     QDateTime::currentDateTimeUtc() });
    session.keeping.setAnswers(reviewed);
    // These states make the run count as finished and unsaved, so save() writes it.
    session.controller.setProgramState(ProgramState::ExpCompleted);
    session.controller.setRunState(RunState::Finished);
    QVERIFY(session.files.save());

    const QStringList names = session.runFiles();
    QCOMPARE(names.size(), runFiles);
    // After the save, the answers' own run file names where the run went, which may or may not be
    // the first file.
    const QString saved = session.keeping.runFile();
    QVERIFY(names.contains(QFileInfo(saved).fileName()));
    QCOMPARE(saved == first, intoTheFirstFile);
    QCOMPARE(storedMeasurement(saved, 1), std::optional(corrected));
    // The correction log stands beside the file that holds the corrected value.
    QVERIFY(sameAnswers(answersBeside(saved), reviewed));
    // Only when the save went elsewhere and the first file still exists: that file keeps its
    // measurement and its recordings.
    if (!intoTheFirstFile && QFileInfo::exists(first)) {
        QCOMPARE(storedMeasurement(first, 1), measuredFirst); // another run's file is untouched
        QVERIFY(sameAnswers(answersBeside(first), recordedAnswers()));
    }
    // No recordings without their run file.
    const QDir folder(session.data.filePath(QStringLiteral("de_de")));
    // Every folder in de_de, with ".orv" appended, must be the name of a run file there.
    for (const QString &recordings : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY2(names.contains(recordings + QStringLiteral(".orv")), qPrintable(recordings));
    QCOMPARE(session.controller.runState(), RunState::Saved);
}

// A saved run corrected afterwards and then ended from outside is kept, and when accepted at the
// next start it is saved over its first file rather than under a new name.
void RunFileCommandsTest::correctedRunKeptAtTerminationGoesBackIntoItsOwnFile()
{
    Session session;
    session.finishPreTest();
    session.keeping.setAnswers(recordedAnswers());
    QVERIFY(session.files.save());
    const QString runFile = session.keeping.runFile();
    const int corrected = session.experiment.sequence().at(0).reactionTime + 37;
    session.experiment.sequence().at(0).reactionTime = corrected;
    session.controller.setProgramState(ProgramState::ExpCompleted);
    session.controller.setRunState(RunState::Finished);
    session.files.closeForTermination();

    // The next start knows nothing of the run but what was kept.
    session.keeping.startRun();
    session.boxes.answers << MessageAnswer::Yes;
    session.files.offerUnsavedRun(DE_DE);
    QCOMPARE(session.keeping.runFile(), runFile);
    QVERIFY(session.files.save());
    // Exactly one run file: the first one, replaced and not duplicated.
    QCOMPARE(session.runFiles(), QStringList { QFileInfo(runFile).fileName() });
    QCOMPARE(storedMeasurement(runFile, 1), std::optional(corrected));
    QVERIFY(sameAnswers(answersBeside(runFile), recordedAnswers()));
    const QFileInfo kept(session.files.unsavedRunPath());
    // No file beginning with the kept run's name remains beside it.
    QCOMPARE(kept.dir().entryList({ kept.fileName() + QLatin1Char('*') }, QDir::Files),
             QStringList()); // nothing of the kept run is left
}

// Builds main() without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(RunFileCommandsTest)
#include "RunFileCommandsTest.moc"
