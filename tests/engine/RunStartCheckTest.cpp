// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunStartCheck.h"

#include "engine/ORVA_Experiment.h"
#include "fakes/ManualClock.h"
#include "fakes/ScriptedRunOutput.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QTest>

using namespace orva;
using namespace orva::test;

class RunStartCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void refusesARunThatCannotBeMeasured_data();
    void refusesARunThatCannotBeMeasured();
    void soundWarningIsAskedOnceASession();
};

namespace {

/// What a start is checked against: the German name tables stand in for the material.
struct World
{
    // The language is set before the syllable lists are built, so every row starts from lists
    // built for DE_DE.
    World()
    {
        experiment.setLanguage(DE_DE, false, false);
        experiment.material().createSyllableLists();
    }
    ManualClock clock;
    // Members are built in declaration order, so clock exists before output takes it.
    ScriptedRunOutput output { clock };
    ORVA_Experiment experiment;
    // The check holds the German table, which is why the expected messages are looked up in
    // StringTable::german().
    RunStartCheck check { StringTable::german() };
};

/// How the world of a row differs from one in which every run may start.
enum Change { Nothing, NoListChosen, ListThatDoesNotExist, NoSyllableCount, NoTestStock, NoSound };

} // namespace

void RunStartCheckTest::refusesARunThatCannotBeMeasured_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("textId"); // 0: may start; -1: refused without a word
    // Idle, ExpCompleted and DataLoaded let a run start; Delay and OtherAudio refuse it with only
    // a log line.
    const int idle = int(ProgramState::Idle);
    QTest::newRow("pre-test while idle") << idle << int(PreTest) << int(Nothing) << 0;
    QTest::newRow("training after a run")
        << int(ProgramState::ExpCompleted) << int(Training) << int(Nothing) << 0;
    QTest::newRow("main test with a run loaded")
        << int(ProgramState::DataLoaded) << int(MainTest) << int(Nothing) << 0;
    QTest::newRow("during a countdown")
        << int(ProgramState::Delay) << int(PreTest) << int(Nothing) << -1;
    QTest::newRow("while the instruction plays")
        << int(ProgramState::OtherAudio) << int(Training) << int(Nothing) << -1;
    QTest::newRow("training, a list that does not exist")
        << idle << int(Training) << int(ListThatDoesNotExist) << int(Text::kNoTrainingChoice);
    QTest::newRow("training, no list chosen")
        << idle << int(Training) << int(NoListChosen) << int(Text::kNoTrainingChoice);
    QTest::newRow("training, a syllable count of 0")
        << idle << int(Training) << int(NoSyllableCount) << int(Text::kNoTrainingChoice);
    // A missing test stock refuses a pre-test, while the next row shows a training is not refused
    // for it.
    QTest::newRow("a test without its stock")
        << idle << int(PreTest) << int(NoTestStock) << int(Text::kRunMaterialMissing);
    QTest::newRow("a training does not need the test stock")
        << idle << int(Training) << int(NoTestStock) << 0;
    // A sound problem refuses a main test with kNoSound, whose text takes the problem text as its
    // argument.
    QTest::newRow("no headphones") << idle << int(MainTest) << int(NoSound) << int(Text::kNoSound);
}

void RunStartCheckTest::refusesARunThatCannotBeMeasured()
{
    QFETCH(int, state);
    QFETCH(int, mode);
    QFETCH(int, change);
    QFETCH(int, textId);
    World world;
    ORVA_Proband &client = world.experiment.client();
    // Each row damages one thing in a world where every run may start; Nothing leaves it as built.
    switch (Change(change)) {
    case NoListChosen:
        client.setChosenList(DE_DE, -1);
        break;
    case ListThatDoesNotExist:
        // List 77 is chosen for DE_DE although the row treats it as absent, and it must be refused
        // like no list at all.
        client.setChosenList(DE_DE, 77);
        break;
    case NoSyllableCount:
        client.setRepetitions(0);
        break;
    case NoTestStock:
        world.experiment.material().testStock().clear();
        break;
    case NoSound:
        world.output.soundProblemText = QStringLiteral("no headphones");
        break;
    case Nothing:
        break;
    }
    const std::optional<RunRefusal> refusal =
        world.check.refusal(ProgramState(state), RunMode(mode), world.experiment, world.output);
    // A refusal exists exactly when the row names a text or -1.
    QCOMPARE(refusal.has_value(), textId != 0);
    if (!refusal)
        return;
    // Every refusal carries a log line, including the silent ones.
    QVERIFY(!refusal->logLine.isEmpty());
    if (textId < 0) {
        QVERIFY(refusal->message.isEmpty()); // a start at the wrong moment is only logged
        return;
    }
    const QString text = StringTable::german().text(textId);
    QVERIFY(!text.startsWith(u'#'));
    // The sound text is filled with the output's problem text through arg; every other text is
    // compared as looked up.
    if (change == NoSound)
        QCOMPARE(refusal->message, text.arg(world.output.soundProblemText));
    else
        QCOMPARE(refusal->message, text);
}

// warningToAccept returns an empty string when the output has no warning and the warning text
// until that exact text is accepted.
void RunStartCheckTest::soundWarningIsAskedOnceASession()
{
    World world;
    QVERIFY(world.check.warningToAccept(world.output).isEmpty());
    world.output.soundWarningText = QStringLiteral("measured on other devices");
    QCOMPARE(world.check.warningToAccept(world.output), world.output.soundWarningText);
    // Accepting records this text for the rest of the check's life, so asking again with the same
    // text returns empty.
    world.check.accept(world.output.soundWarningText);
    QVERIFY(world.check.warningToAccept(world.output).isEmpty());
    // Another warning is asked again; a warning is never a refusal.
    world.output.soundWarningText = QStringLiteral("spreads by 4 ms");
    // The accepted text does not cover a different one, which is returned again.
    QCOMPARE(world.check.warningToAccept(world.output), world.output.soundWarningText);
    // An Idle pre-test with an unaccepted warning still gets no refusal.
    QVERIFY(!world.check.refusal(ProgramState::Idle, PreTest, world.experiment, world.output));
}

QTEST_GUILESS_MAIN(RunStartCheckTest)
#include "RunStartCheckTest.moc"
