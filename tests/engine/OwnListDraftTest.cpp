// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OwnListDraft.h"

#include "support/TextIds.h"

#include <QTest>

using namespace orva;

namespace {

// A grid panel of 10 columns of 30 pixels and rows of 20 pixels: no offsets.
QSize gridOf(const OwnListDraft &draft)
{
    // Ten columns of 30 pixels make the width exactly 300, and each row gets exactly 20 pixels. No
    // spare pixels become offsets, so the points from cellCentre hit the intended cells.
    return QSize(300, 20 * draft.gridRows());
}

QPoint cellCentre(int index)
{
    // The column is index % 10 and the row is index / 10. For example, index 27 gives column 7,
    // row 2 and the point (225, 50).
    return QPoint(index % 10 * 30 + 15, index / 10 * 20 + 10);
}

void take(OwnListDraft &draft, int index)
{
    // A QVERIFY inside a helper returns only from the helper, so a failed click is reported but
    // the calling case goes on.
    QVERIFY(draft.clickGrid(cellCentre(index), gridOf(draft)));
    // takeOver copies the grid selection into the list slot at the current list position.
    draft.takeOver();
}

} // namespace

class OwnListDraftTest : public QObject
{
    Q_OBJECT

private slots:
    void takesAtMostSixSyllablesWithRepeats();
    void replacesAChosenSlotAndKeepsItHighlighted();
    void listSlotsReachTheEmptyOneAfterTheLast();
    void gridClicksOutsideTheSyllablesChangeNothing();
    void fullRowsOfTenGetAnEmptyRowBelow();
    void cellsAreCentredInThePanel();
    void nameRules_data();
    void nameRules();
    void listCarriesItsNameSyllablesAndLanguage();
};

void OwnListDraftTest::takesAtMostSixSyllablesWithRepeats()
{
    // The argument is the number of syllables in the grid, 25 here, which gives three rows.
    OwnListDraft draft(25);
    // Repeats are allowed: index 3 is taken three times.
    for (int index : { 3, 3, 7, 0, 24, 3 })
        take(draft, index);
    QCOMPARE(draft.syllables(), QList<int>({ 3, 3, 7, 0, 24, 3 }));
    QCOMPARE(draft.listPosition(), 6);
    // The list holds six slots. A seventh take leaves both the list and the position at 6.
    take(draft, 5); // the seventh slot takes nothing
    QCOMPARE(draft.syllables().size(), 6);
    QCOMPARE(draft.listPosition(), 6);
    draft.reset();
    QVERIFY(draft.syllables().isEmpty());
    QCOMPARE(draft.gridSelection(), 0);
    QCOMPARE(draft.listPosition(), 0);
}

void OwnListDraftTest::replacesAChosenSlotAndKeepsItHighlighted()
{
    OwnListDraft draft(25);
    for (int index : { 1, 2, 3 })
        take(draft, index);
    const QSize list(600, 30); // slots of 100 pixels
    // Six slots across 600 pixels are 100 wide each, so x = 150 selects slot 1.
    QVERIFY(draft.clickList(QPoint(150, 15), list));
    QCOMPARE(draft.listPosition(), 1);
    take(draft, 9);
    // A take on a chosen slot replaces that syllable and, unlike an append, leaves the position
    // where it was.
    QCOMPARE(draft.syllables(), QList<int>({ 1, 9, 3 }));
    QCOMPARE(draft.listPosition(), 1);
}

void OwnListDraftTest::listSlotsReachTheEmptyOneAfterTheLast()
{
    OwnListDraft draft(25);
    take(draft, 1);
    take(draft, 2);
    const QSize list(600, 30);
    // Two syllables fill slots 0 and 1. Slot 2 is the free one after them and can be chosen.
    QVERIFY(draft.clickList(QPoint(250, 15), list)); // slot 2, the empty one
    QCOMPARE(draft.listPosition(), 2);
    // Slots past the first free one, and points left of the list, are refused without moving the
    // position.
    QVERIFY(!draft.clickList(QPoint(350, 15), list)); // slot 3 is beyond it
    QVERIFY(!draft.clickList(QPoint(-5, 15), list));
    QCOMPARE(draft.listPosition(), 2);
}

void OwnListDraftTest::gridClicksOutsideTheSyllablesChangeNothing()
{
    OwnListDraft draft(25);
    QVERIFY(draft.clickGrid(cellCentre(12), gridOf(draft)));
    // Cell 27 lies in row 2 but beyond index 24, the last of the 25 syllables.
    QVERIFY(!draft.clickGrid(cellCentre(27), gridOf(draft))); // an empty cell of the last row
    QVERIFY(!draft.clickGrid(QPoint(-3, 10), gridOf(draft))); // left of the first column
    QVERIFY(!draft.clickGrid(QPoint(10, -3), gridOf(draft)));
    // A point right of the tenth column must not select the next row's first syllable.
    QVERIFY(!draft.clickGrid(QPoint(305, 10), QSize(309, 60)));
    // The refused clicks leave the one accepted selection in place.
    QCOMPARE(draft.gridSelection(), 12);
}

void OwnListDraftTest::fullRowsOfTenGetAnEmptyRowBelow()
{
    // The counts fit rows = count / 10 + 1. Thirty gives three full rows plus an empty one, 31
    // gives four rows with one syllable in the last, and 9 gives one.
    QCOMPARE(OwnListDraft(30).gridRows(), 4);
    QCOMPARE(OwnListDraft(31).gridRows(), 4);
    QCOMPARE(OwnListDraft(9).gridRows(), 1);
}

void OwnListDraftTest::cellsAreCentredInThePanel()
{
    OwnListDraft draft(30); // 4 rows
    // The cell size is the panel size divided by 10 columns and 4 rows, giving 30 x 20. The spare
    // pixels, 5 and 3, are split so the offsets are 2 and 1.
    const OwnListDraft::Cells grid = draft.gridCells(QSize(305, 83));
    QCOMPARE(grid.width, 30);
    QCOMPARE(grid.height, 20);
    QCOMPARE(grid.offsetX, 2);
    QCOMPARE(grid.offsetY, 1);
    // The cell at column 1, row 2 starts at 2 + 1 x 30 = 32 and 1 + 2 x 20 = 41. It is one pixel
    // wider and taller than the pitch.
    QCOMPARE(grid.cell(1, 2), QRect(32, 41, 31, 21));
    const OwnListDraft::Cells list = OwnListDraft::listCells(QSize(610, 40));
    // Six list slots in 610 pixels give 101 pixels each with 4 spare, so the offset is 2.
    QCOMPARE(list.width, 101);
    QCOMPARE(list.height, 37);
    QCOMPARE(list.offsetX, 2);
    QCOMPARE(list.offsetY, 1);
}

void OwnListDraftTest::nameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("problem");
    QTest::newRow("five characters") << "Mein1" << 0;
    QTest::newRow("one character") << "x" << 0;
    QTest::newRow("empty") << "" << int(Text::kListNameMissing);
    QTest::newRow("six characters") << "Meine1" << int(Text::kListNameTooLong);
    // Length is judged on the first nine characters read, and those are already too many.
    QTest::newRow("twelve characters, nine read") << "Meine1Liste2" << int(Text::kListNameTooLong);
    QTest::newRow("a blank inside") << "a b" << int(Text::kListNameWithSpace);
    QTest::newRow("a leading blank") << " ab" << int(Text::kListNameWithSpace);
    QTest::newRow("a tab") << "a\tb" << int(Text::kListNameWithSpace);
    // The no-break space counts as a blank, like the space and the tab.
    QTest::newRow("a no-break space")
        << QString::fromUtf8("a\u00A0b") << int(Text::kListNameWithSpace);
    // The blank sits past the ninth character, so the name is refused as too long, not for its
    // blank.
    QTest::newRow("a blank after nine characters") << "abcdefghi j" << int(Text::kListNameTooLong);
}

void OwnListDraftTest::nameRules()
{
    QFETCH(QString, name);
    QFETCH(int, problem);
    QCOMPARE(OwnListDraft::nameProblem(name), problem);
}

void OwnListDraftTest::listCarriesItsNameSyllablesAndLanguage()
{
    OwnListDraft draft(12);
    take(draft, 0);
    take(draft, 11);
    const QStringList names = { "ba", "da", "ga", "ka", "pa", "ta",
                                "be", "de", "ge", "ke", "pe", "te" };
    // The names turn the chosen indices 0 and 11 into syllable names, and 4 is passed through as
    // the list's language.
    const SyllableList list = draft.list(QStringLiteral("Mein1"), names, 4);
    QCOMPARE(list.label, QStringLiteral("Mein1"));
    QVERIFY(list.own);
    QVERIFY(list.active);
    // A fresh list carries id -1, which SyllableListSet::addList replaces with the next counter
    // value.
    QCOMPARE(list.id, -1);
    QCOMPARE(list.language, 4);
    QCOMPARE(list.displayText(), QStringLiteral("{ Mein1 } ba te"));
}

QTEST_GUILESS_MAIN(OwnListDraftTest)
#include "OwnListDraftTest.moc"
