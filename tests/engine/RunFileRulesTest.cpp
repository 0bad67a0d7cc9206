// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunFileRules.h"

#include <QTest>

using namespace orva;

class RunFileRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void saveAndPrintRules_data();
    void saveAndPrintRules();
};

// Rows give a run state number (legend below), a rule number and the three answers expected; the
// row names read rule 0 as "never", 1 as "when complete" and 2 as "always".
void RunFileRulesTest::saveAndPrintRules_data()
{
    QTest::addColumn<int>("runState");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("askToSave");
    QTest::addColumn<bool>("mayPrint");
    QTest::addColumn<bool>("maySave");
    // run state: 0 empty, 1 running, 2 finished, 3 aborted, 4 loaded, 5 saved
    const bool no = false;
    const bool yes = true;
    // An empty or running run is refused asking, printing and saving even under "always".
    QTest::newRow("empty, always") << 0 << 2 << no << no << no;
    QTest::newRow("running, always") << 1 << 2 << no << no << no;
    QTest::newRow("finished, never") << 2 << 0 << no << no << no;
    QTest::newRow("finished, when complete") << 2 << 1 << yes << yes << yes;
    QTest::newRow("finished, always") << 2 << 2 << yes << yes << yes;
    QTest::newRow("aborted, when complete") << 3 << 1 << no << no << no;
    QTest::newRow("aborted, always") << 3 << 2 << yes << yes << yes;
    // A loaded run under "when complete" may be printed and saved but is not asked about.
    QTest::newRow("loaded, when complete") << 4 << 1 << no << yes << yes;
    QTest::newRow("loaded, never") << 4 << 0 << no << no << no;
    // A saved run under "when complete" may still be saved again but not printed.
    QTest::newRow("saved, when complete") << 5 << 1 << no << no << yes;
    QTest::newRow("saved, always") << 5 << 2 << no << yes << yes;
}

void RunFileRulesTest::saveAndPrintRules()
{
    QFETCH(int, runState);
    QFETCH(int, rule);
    QFETCH(bool, askToSave);
    QFETCH(bool, mayPrint);
    QFETCH(bool, maySave);
    const RunState state = static_cast<RunState>(runState);
    // The same state and rule must give the same three answers in every mode.
    for (const RunMode mode : { PreTest, MainTest, Training }) {
        RunFileRules rules;
        // For modes numbered 1 to 3, mode - 1 and mode % 3 name different slots; for example, mode
        // 3 writes slot 2 here and slot 0 below.
        rules.saveMode[mode - 1] = fileRuleFromNumber(rule);
        rules.printMode[mode - 1] = fileRuleFromNumber(rule);
        // the other kinds' rules do not matter
        rules.saveMode[mode % 3] = fileRuleFromNumber(2 - rule);
        // 2 - rule turns 0 into 2 and 2 into 0 and keeps 1, so a "never" row passes only if the
        // answers ignore the "always" set in another slot.
        rules.printMode[mode % 3] = fileRuleFromNumber(2 - rule);
        QCOMPARE(rules.mustAskToSave(mode, state), askToSave);
        QCOMPARE(rules.mayPrint(mode, state), mayPrint);
        QCOMPARE(rules.maySave(mode, state), maySave);
    }
}

QTEST_GUILESS_MAIN(RunFileRulesTest)
#include "RunFileRulesTest.moc"
