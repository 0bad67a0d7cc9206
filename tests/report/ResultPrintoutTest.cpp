// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ResultPrintout.h"

#include "PopplerTools.h"
#include "engine/ORVA_Experiment.h"
#include "report/Palette.h"
#include "report/PrinterChooser.h"
#include "report/PrinterDC.h"
#include "support/StringTable.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

class ResultPrintoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsOnePageOfTheRun_data();
    void printsOnePageOfTheRun();
    void separatorsStayInPlaceAtEveryResolution_data();
    void separatorsStayInPlaceAtEveryResolution();
    void cancelledChoicePrintsNothing();
    void statisticsLinesStartAtTheTablesFrame();

private:
    // Every PDF the slots write goes into this one temporary folder, each under its own name, so
    // the rows of a data-driven slot do not overwrite each other's file.
    QTemporaryDir m_dir;
    // Built once from the application's palette and handed to every ResultPrintout the slots
    // create.
    Palette m_palette { QApplication::palette() };
};

namespace {

// Each kind changes the run that makeRun builds: its mode, its length, how many entries are
// measured, and whether the client has a first name.
enum class Run { PreTest, MainTest, AbortedAfterFour, TrainingOfEight, NoFirstName };

/// A finished run of `kind`: reaction times 400, 410, ... ms; every seventh answer wrong and
/// every eleventh without answer.
std::unique_ptr<ORVA_Experiment> makeRun(Run kind)
{
    auto run = std::make_unique<ORVA_Experiment>();
    run->setLanguage(DE_DE, false, false);
    run->material().buildStocksFromNameTables();
    run->material().createSyllableLists();
    const bool training = kind == Run::TrainingOfEight;
    run->prepareRun(training ? Training : kind == Run::MainTest ? MainTest : PreTest);
    // Main test gives 60 entries, training 16 and the rest 12. AbortedAfterFour keeps 12 entries
    // but measures only the first 4, so its list stops at entry 4.
    const int length = kind == Run::MainTest ? 60 : training ? 16 : 12;
    const int measured = kind == Run::AbortedAfterFour ? 4 : length;
    const int syllables = training ? 8 : 6;
    QList<Measurement> sequence;
    for (int j = 0; j < length; ++j) {
        Measurement m;
        // The stock index cycles over the syllables: with 6 of them, entry j = 7 uses syllable 1,
        // and with 8, entries 8 to 15 repeat 0 to 7.
        m.stockIndex = j % syllables;
        if (j < measured) {
            // Entry n (1-based) gets 400 + 10 * (n - 1) ms, for example entry 3 gets 420 ms. The
            // entry lambda in printsOnePageOfTheRun searches for exactly these times.
            m.reactionTime = 400 + 10 * j;
            // NoAnswer is tested before Wrong. The two would first meet at j = 76 (76 % 11 == 10,
            // 76 % 7 == 6), which is beyond the longest run of 60, so no entry is both.
            m.result = j % 11 == 10 ? NoAnswer : j % 7 == 6 ? Wrong : Right;
        }
        sequence.append(m);
    }
    run->sequence().assign(sequence);
    // Statistics are computed after the sequence is assigned, so the printed averages cover the
    // measured entries only, for example "Durchschnitt (4)" for the aborted run.
    run->calcStatistics();
    ORVA_Proband &client = run->client();
    client.setLastName(QStringLiteral("Muster"));
    // The NoFirstName run leaves the first name unset, which is what the "Vorname: +Modus" check
    // relies on.
    if (kind != Run::NoFirstName)
        client.setFirstName(QStringLiteral("Erika"));
    // Day, month and year, printed as "Geburtstag: 03.04.2015".
    client.birthday() = ORVA_Date(3, 4, 2015);
    client.runDate() = ORVA_Date(10, 12, 2026, 14, 5);
    return run;
}

// Liberation Sans at 16 pixels. Its line height th sets every row of the predicted results block,
// so the prediction only holds if the printout lays its text out in the same font.
QFont layoutFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    return font;
}

/// x of every column of `image` that is grey(0.4) (103, 103, 103) from `top` to `bottom`.
QList<int> greyColumns(const QImage &image, int top, int bottom)
{
    // Returns the x of every column whose pixels from top to bottom are mostly grey.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        int grey = 0;
        for (int y = top; y <= bottom; ++y)
            grey += image.pixel(x, y) == qRgb(103, 103, 103);
        // A column counts when more than nine tenths of its rows are exactly grey. For top 10 and
        // bottom 109 that is 100 rows, so 91 grey pixels are needed, which lets a few text pixels
        // cross a separator without hiding it.
        if (grey > (bottom - top + 1) * 9 / 10)
            columns.append(x);
    }
    return columns;
}

/// Where the separators of the results block must be on a page printed at 120 dpi: the block
/// starts 440 pixels down (title at 200, 70 high, client block of 70, gaps of 50), its entries
/// 60 pixels in, in columns 22 average characters wide, each separator a character before the
/// next column. The average character of Arial's metrics, which Liberation Sans shares, is
/// 904/2048 em: 7.0625 pixels at 16.
struct ResultsBlock
{
    // The first row below the block's heading line, at 440 + th.
    int top = 0;
    // The last row of the block: 440 + 11 * th + 60 after simplification.
    int bottom = 0;
    // The expected x of each separator, from left to right.
    QList<int> separators;
};

ResultsBlock predictedBlock(int separators)
{
    const QFontMetrics metrics(layoutFont());
    const int th = metrics.height();
    // Average character width in pixels: 904 / 2048 * 16 = 7.0625.
    const double cw = 904 / 2048.0 * 16;
    ResultsBlock block;
    block.top = 440 + th;
    // Twelve rows of th with 13 gaps of 5, minus the heading row and its gap. With th = 19 as an
    // example, this gives 440 + 209 + 60 = 709.
    block.bottom = 440 + 12 * th + 13 * 5 - th - 5;
    for (int c = 0; c < separators; ++c)
        block.separators.append(60 + int(((c + 1) * 22 - 1) * cw));
    return block;
}

} // namespace

// When the poppler tools are missing, every slot is skipped, because each slot reads the PDF
// through them.
void ResultPrintoutTest::initTestCase()
{
    if (!poppler::available())
        QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed");
}

// Rows give the run kind, the number of entries the list must show, the number of separators in
// the results block, and one text that must appear and one that must not.
void ResultPrintoutTest::printsOnePageOfTheRun_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("separators");
    QTest::addColumn<QString>("mustShow");
    QTest::addColumn<QString>("mustNotShow");
    // A pre-test of 12 entries fits in three columns of the results block, so there are 2
    // separators.
    QTest::newRow("pre-test") << int(Run::PreTest) << 12 << 2 << "Modus: Vortest"
                              << "Um die Ergebnisse";
    QTest::newRow("main test") << int(Run::MainTest) << 60 << 5 << "Durchschnitt (60)"
                               << "Um die Ergebnisse";
    // The count of the run decides the separators; the list ends with the fourth syllable.
    QTest::newRow("aborted after 4") << int(Run::AbortedAfterFour) << 4 << 1 << "Durchschnitt (4)"
                                     << "Um die Ergebnisse";
    // Training prints a note about the syllables instead of averages, so "Durchschnitt" must be
    // absent.
    QTest::newRow("training of 8 syllables")
        << int(Run::TrainingOfEight) << 16 << 2 << "Um die Ergebnisse der Silben"
        << "Durchschnitt";
    // Without a first name, the name "Erika" must not appear anywhere on the page.
    QTest::newRow("no first name") << int(Run::NoFirstName) << 12 << 2 << "Nachname: Muster"
                                   << "Erika";
}

void ResultPrintoutTest::printsOnePageOfTheRun()
{
    QFETCH(int, kind);
    QFETCH(int, listed);
    QFETCH(int, separators);
    QFETCH(QString, mustShow);
    QFETCH(QString, mustNotShow);
    const auto run = makeRun(Run(kind));
    // The file is named after the row's kind, so each row writes its own PDF.
    const QString pdf = m_dir.filePath(QStringLiteral("result-%1.pdf").arg(kind));
    PdfPrinterChooser chooser(pdf);
    // The page is printed at 120 dpi, the same resolution it is rendered at below, so
    // predictedBlock's pixel positions apply to it directly.
    chooser.setResolution(120);
    chooser.setPageSize(QPageSize(QPageSize::A4));
    ORVA_PrinterDC printer(chooser);
    ResultPrintout printout(printer, m_palette);
    QVERIFY(printout.printResult({ run.get(), &StringTable::german(), DE_DE, 120 }, nullptr));

    // Renders page 1 at 120 dpi and also saves it as a PNG under "artefacts", named after the data
    // tag with its spaces replaced by dashes, for example "result-main-test.png".
    const QImage page = poppler::render(
        pdf, 1, 120,
        QStringLiteral("artefacts/result-%1.png")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-')));
    QVERIFY(!page.isNull());
    QCOMPARE(poppler::info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // The PDF's title is checked through pdfinfo's "Title" field.
    QCOMPARE(poppler::info(pdf, QStringLiteral("Title")), QStringLiteral("ORVA Result.txt"));
    const QString text = poppler::text(pdf);
    for (const QString &expected :
         { QStringLiteral("Ergebnisse des ORVA"), QStringLiteral("Klient:"),
           QStringLiteral("Versuchsergebnisse:"), QStringLiteral("Statistik:"),
           QStringLiteral("Geburtstag: 03.04.2015"), QStringLiteral("Erstellt mit dem ORVA"),
           mustShow })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
    QVERIFY2(!text.contains(mustNotShow), qPrintable(text));
    QVERIFY(!text.contains(QLatin1Char('#'))); // no resource string is missing
    // Entry n is "n: <syllable> <time>ms <letter>"; the list stops after the last measured one.
    const auto entry = [&text](int n) {
        return text.contains(QRegularExpression(
            QStringLiteral("(^|\\s)%1: \\w+ +%2ms").arg(n).arg(400 + 10 * (n - 1))));
    };
    for (int n = 1; n <= listed; ++n)
        QVERIFY2(entry(n), qPrintable(QStringLiteral("entry %1 in:\n%2").arg(n).arg(text)));
    // The entry after the last listed one must be missing. For the aborted run this is entry 5
    // with 440 ms, which was never measured.
    QVERIFY(!entry(listed + 1));
    // With the first name empty, the word that follows "Vorname:" in the extracted text is the
    // next label, "Modus".
    if (Run(kind) == Run::NoFirstName)
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Vorname: +Modus"))));

    const ResultsBlock block = predictedBlock(separators);
    // Two rows are left off at each end so that the frame's horizontal edges are not counted as
    // part of a separator.
    const QList<int> found = greyColumns(page, block.top + 2, block.bottom - 2);
    // The counts must match exactly, so an extra grey column fails the test just as a missing one
    // does.
    QCOMPARE(found.size(), block.separators.size());
    for (int c = 0; c < found.size(); ++c) // the fonts' advances are rounded to 1/64 pixel
        QVERIFY2(qAbs(found[c] - block.separators[c]) <= 1,
                 qPrintable(QStringLiteral("separator %1 at %2, expected %3")
                                .arg(c)
                                .arg(found[c])
                                .arg(block.separators[c])));
    // The separators run from the frame's top edge: nothing of them above it.
    QVERIFY(greyColumns(page, block.top - 8, block.top - 3).isEmpty());
}

// Both resolutions are finer than the 120 dpi at which the page is rendered and compared.
void ResultPrintoutTest::separatorsStayInPlaceAtEveryResolution_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("600 dpi") << 600;
}

void ResultPrintoutTest::separatorsStayInPlaceAtEveryResolution()
{
    QFETCH(int, dotsPerInch);
    const auto run = makeRun(Run::MainTest);
    const QString pdf = m_dir.filePath(QStringLiteral("result-%1dpi.pdf").arg(dotsPerInch));
    PdfPrinterChooser chooser(pdf);
    chooser.setResolution(dotsPerInch);
    chooser.setPageSize(QPageSize(QPageSize::A4));
    ORVA_PrinterDC printer(chooser);
    ResultPrintout printout(printer, m_palette);
    QVERIFY(printout.printResult({ run.get(), &StringTable::german(), DE_DE, 120 }, nullptr));
    QCOMPARE(printout.scaleX(), 1.0); // back to the screen's scale
    QCOMPARE(printout.scaleY(), 1.0);

    // Seen at 120 dpi, the page printed at a finer resolution has the lines of the 120 dpi page.
    const QImage page = poppler::render(pdf, 1, 120);
    const ResultsBlock block = predictedBlock(5);
    // Looks for separators four rows inside the predicted block at each end.
    const QList<int> found = greyColumns(page, block.top + 4, block.bottom - 4);
    QCOMPARE(found.size(), 5);
    for (int c = 0; c < 5; ++c)
        QVERIFY2(qAbs(found[c] - block.separators[c]) <= 1,
                 qPrintable(QStringLiteral("separator %1 at %2, expected %3")
                                .arg(c)
                                .arg(found[c])
                                .arg(block.separators[c])));
}

// Prints a main test at 120 dpi and checks that the frames share one left edge and that the two
// grey statistics lines begin at that edge.
void ResultPrintoutTest::statisticsLinesStartAtTheTablesFrame()
{
    const auto run = makeRun(Run::MainTest);
    const QString pdf = m_dir.filePath(QStringLiteral("result-lines.pdf"));
    PdfPrinterChooser chooser(pdf);
    chooser.setResolution(120);
    chooser.setPageSize(QPageSize(QPageSize::A4));
    ORVA_PrinterDC printer(chooser);
    ResultPrintout printout(printer, m_palette);
    QVERIFY(printout.printResult({ run.get(), &StringTable::german(), DE_DE, 120 }, nullptr));
    const QImage page = poppler::render(pdf, 1, 120);
    // Any pixel that is not pure white counts as marked.
    const auto marked = [&](int x, int y) { return page.pixel(x, y) != qRgb(255, 255, 255); };

    // The frames' common left edge: the first column marked over a quarter of the page.
    int frameLeft = -1;
    // The loop stops at the first column with more than a quarter of the page height marked. Only
    // a frame edge that runs a long way down reaches that.
    for (int x = 0; x < page.width() && frameLeft < 0; ++x) {
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            count += marked(x, y);
        if (count > page.height() / 4)
            frameLeft = x;
    }
    // Zero or -1 means no frame was found, or the frame starts at the page edge.
    QVERIFY(frameLeft > 0);
    // Nothing at all may be drawn left of the frame, on any row.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < frameLeft; ++x)
            QVERIFY2(
                !marked(x, y),
                qPrintable(
                    QStringLiteral("%1,%2 left of the frame at %3").arg(x).arg(y).arg(frameLeft)));
    }
    // The grey lines under the reaction times and right answers run from the frame.
    int greyLines = 0;
    for (int y = 0; y < page.height(); ++y) {
        int grey = 0;
        for (int x = frameLeft; x < page.width(); ++x)
            grey += page.pixel(x, y) == qRgb(103, 103, 103);
        // A row counts as a line when more than half the page width is grey. Its pixel two to the
        // right of the frame edge must also be grey, which shows the line starts at the frame.
        if (grey > page.width() / 2) {
            ++greyLines;
            QVERIFY(page.pixel(frameLeft + 2, y) == qRgb(103, 103, 103));
        }
    }
    // Exactly two such lines are expected.
    QCOMPARE(greyLines, 2);
}

// A chooser that refuses gives a false result and leaves the scale at 1.0.
void ResultPrintoutTest::cancelledChoicePrintsNothing()
{
    class Cancelled final : public PrinterChooser
    {
    public:
        // Returns false without touching the printer, as when the print dialog is cancelled.
        bool choose(QPrinter &, QWidget *, bool) override { return false; }
    } chooser;
    const auto run = makeRun(Run::PreTest);
    ORVA_PrinterDC printer(chooser);
    ResultPrintout printout(printer, m_palette);
    QVERIFY(!printout.printResult({ run.get(), &StringTable::german(), DE_DE, 120 }, nullptr));
    QCOMPARE(printout.scaleX(), 1.0);
}

// A full QApplication is needed because the fixture reads QApplication::palette and the tests
// measure fonts.
QTEST_MAIN(ResultPrintoutTest)
#include "ResultPrintoutTest.moc"
