// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LoggerPaintDC.h"

#include "PopplerTools.h"
#include "report/DrawingSurface.h"
#include "report/Palette.h"
#include "report/PrinterChooser.h"
#include "report/PrinterDC.h"
#include "support/StringTable.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

// The test object is created by QTEST_MAIN, which runs initTestCase first and then each private
// slot in turn; every slot shares m_dir, m_palette and the m_client filled by initTestCase.
class LoggerPaintDCTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longHistoryContinuesTheRunsTableOnTheNextPages();
    void switchesLeaveOnlyClientAndStatistics();
    void emptyHistorySaysSo();
    void practiceDayIsSingularForOneDay();
    void absentNamesPrintAsEmptyText();
    void pageTooSmallForOneLineEndsTheJob();
    void pageLimitEndsTheJob();
    void screenScrollsByTheViewsPosition();
    void noiseThresholdsArePrintedPerTrainingDay();

private:
    /// A history of `entries` runs on consecutive days from 1 March 2026, 10:00 UTC, every third
    /// a test, and `words` syllables "s00", "s01", ..., written by hand in the file format.
    UserLog history(int entries, int words, bool thresholds = false);
    // Stores the log and m_client by address, so the UserLog passed in must live as long as the
    // returned source is used; every report here uses the German strings and the UTC zone.
    ReportSource source(const UserLog &log) const
    {
        return { &log, &m_client, &StringTable::german(), 0, QTimeZone::utc() };
    }
    // Prints to a PDF file at the given path, defaulting to A4 with both the runs table and the
    // syllables switched on and the page limit set to LoggerPaintDC::kMaxPages.
    LoggerPaintDC::PrintResult print(const ReportSource &source,
                                     const QString &pdf,
                                     const QPageSize &paper = QPageSize(QPageSize::A4),
                                     bool tests = true,
                                     bool syllables = true,
                                     int maxPages = LoggerPaintDC::kMaxPages);

    // Holds the history file and every PDF, and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    Palette m_palette { QApplication::palette() };
    // Stays empty until initTestCase gives it a name and a birthday, which the headers and the
    // client block print.
    ORVA_Proband m_client;
};

namespace {

// Lets a screen report run without a real view: the test sets the position the report scrolls by,
// and the report's last call to setPaintSize is kept for checking.
class RecordingScrollView final : public ReportScrollView
{
public:
    QPoint scrollPosition() const override { return position; }
    void setPaintSize(int width, int height) override { paintSize = QSize(width, height); }

    QPoint position;
    QSize paintSize;
};

/// The title of the runs table on a line of its own (the statistics have "...Übungen:" too).
const QRegularExpression kRunsTitle(QStringLiteral("^ *Übungen:"),
                                    QRegularExpression::MultilineOption);

/// The row numbers of the runs table on a page of pdftotext's layout, top down.
QList<int> rowNumbers(const QString &page)
{
    // Scans each line for a number, then a dd.mm.yyyy date, then digits followed by " h", and
    // keeps the first number; a line "  7  07.03.2026  0 h" adds 7.
    QList<int> numbers;
    const QRegularExpression row(
        QStringLiteral("^\\s*(\\d+)\\s+\\d\\d\\.\\d\\d\\.\\d{4}\\s+\\d+ h"),
        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(page); it.hasNext();)
        numbers.append(it.next().captured(1).toInt());
    return numbers;
}

} // namespace

void LoggerPaintDCTest::initTestCase()
{
    // QSKIP in initTestCase skips every test in the class, because each one reads the PDF back
    // with these tools.
    if (!poppler::available())
        QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed");
    m_client.setFirstName(QStringLiteral("Erika"));
    m_client.setLastName(QStringLiteral("Muster"));
    // The order is day, month, year: the switches test expects "03.04.2015".
    m_client.birthday() = ORVA_Date(3, 4, 2015);
}

UserLog LoggerPaintDCTest::history(int entries, int words, bool thresholds)
{
    // Seconds since the epoch of the first run; run i starts i * 86400 seconds later, at 10:00 UTC
    // on day i + 1.
    const qint64 first =
        QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch();
    QString text = QStringLiteral("ORVA Logfile: Version 2.00.00\r\n[ExpList]\r\n");
    for (int i = 0; i < entries; ++i) {
        // The index is right-aligned to width 4, and every third entry (i % 3 == 2) gets type 0,
        // the test. For i = 2 this gives "[   2] 0 : first + 172800 : 602 : 30 : 6 : 25 : 502".
        text += QStringLiteral("[%1] %2 : %3 : %4 : 30 : 6 : 25 : %5")
                    .arg(i, 4)
                    .arg(i % 3 == 2 ? 0 : 1)
                    .arg(first + i * 86400)
                    .arg(600 + i)
                    .arg(500 + i);
        // The trainings' thresholds climb by 1.5 dB a day from -20 dB.
        if (thresholds && i % 3 != 2)
            text += QStringLiteral(" : Schwelle=%1").arg(-20.0 + 1.5 * i, 0, 'f', 2);
        // Only training entries get a threshold, with two decimals: i = 3 writes " :
        // Schwelle=-15.50".
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("[WordList]\r\n");
    // The syllable is zero-padded to two digits, so w = 5 writes "[5]s05:::3:7:8:455".
    for (int w = 0; w < words; ++w)
        text += QStringLiteral("[%1]s%2:::3:7:8:%3\r\n")
                    .arg(w)
                    .arg(w, 2, 10, QLatin1Char('0'))
                    .arg(450 + w);
    // Every call writes the same file and truncates it, so each history replaces the one before.
    // The UserLog is returned by value, so logs already returned keep their entries.
    const QString path = m_dir.filePath(QStringLiteral("history.orl"));
    QFile file(path);
    // An empty log comes back on failure, and the caller's own checks, such as the entry count,
    // then fail.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return UserLog();
    // Writes a UTF-8 byte order mark ahead of the UTF-8 text.
    file.write("\xEF\xBB\xBF" + text.toUtf8());
    file.close();
    UserLog log;
    // A load failure only warns. The test's comparisons then report it.
    if (!log.load(path))
        qWarning("the hand-written history was not read");
    return log;
}

LoggerPaintDC::PrintResult LoggerPaintDCTest::print(const ReportSource &source,
                                                    const QString &pdf,
                                                    const QPageSize &paper,
                                                    bool tests,
                                                    bool syllables,
                                                    int maxPages)
{
    PdfPrinterChooser chooser(pdf);
    // At a resolution of 120, the PDF pages can be compared with the 120 used by poppler::render.
    chooser.setResolution(120);
    chooser.setPageSize(paper);
    PrinterDC printer(chooser);
    return LoggerPaintDC::print(printer, nullptr, m_palette, source, tests, syllables, maxPages);
}

void LoggerPaintDCTest::longHistoryContinuesTheRunsTableOnTheNextPages()
{
    // With 150 runs and 40 syllables the report needs at least three A4 pages.
    const UserLog log = history(150, 40);
    QCOMPARE(log.entries().size(), 150);
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    QCOMPARE(print(source(log), pdf), LoggerPaintDC::PrintResult::Printed);
    QCOMPARE(poppler::info(pdf, QStringLiteral("Title")), QStringLiteral("ORVA Übungsbericht"));
    const int pages = poppler::info(pdf, QStringLiteral("Pages")).toInt();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    QList<int> numbers;
    // Pages are numbered from 1. Each page is also rendered as a PNG for a person to look at.
    for (int page = 1; page <= pages; ++page) {
        const QString text = poppler::text(pdf, page);
        poppler::render(pdf, page, 120, QStringLiteral("artefacts/report-page-%1.png").arg(page));
        // Every page has its header and footer.
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("ORVA Übungsbericht Erika Muster +- +Seite %1\\n").arg(page))),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Erstellt mit dem ORVA Version")));
        const QList<int> onPage = rowNumbers(text);
        // Only a page after the first that holds runs rows must repeat the table's title and
        // column header. The period line belongs to the first page alone.
        if (page > 1 && !onPage.isEmpty()) {
            // A continued table repeats its title and header above its first row.
            QVERIFY2(text.contains(kRunsTitle), qPrintable(text));
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("Nr\\. +Datum +Dauer +Typ"))));
            QVERIFY(!text.contains(QStringLiteral("Übungszeitraum")));
        }
        numbers += onPage;
    }
    QList<int> expected;
    for (int n = 1; n <= 150; ++n)
        expected.append(n);
    // Rows are numbered from 1, while the entries were written from index 0. Joining each page's
    // numbers top down must give 1 to 150 with no gap or repeat.
    QCOMPARE(numbers, expected); // each row once, numbered on across the pages
    const QString last = poppler::text(pdf, pages);
    QVERIFY(last.contains(QStringLiteral("Trainierte Silben:")));
    // s39 is the last syllable written (w = 39), so the syllables end on the last page.
    QVERIFY(last.contains(QStringLiteral("s39")));
}

void LoggerPaintDCTest::switchesLeaveOnlyClientAndStatistics()
{
    const UserLog log = history(5, 3);
    const QString pdf = m_dir.filePath(QStringLiteral("switched-off.pdf"));
    // Both tests and syllables are off here, so only the client block and the statistics may be
    // printed.
    QCOMPARE(print(source(log), pdf, QPageSize(QPageSize::A4), false, false),
             LoggerPaintDC::PrintResult::Printed);
    const QString text = poppler::text(pdf);
    QVERIFY(text.contains(QStringLiteral("Klient: Erika Muster")));
    QVERIFY(text.contains(QStringLiteral("Geburtsdatum: 03.04.2015")));
    QVERIFY(text.contains(QStringLiteral("Anzahl Übungstage")));
    // The statistics contain "Übungen:" as well, so only the anchored title can show whether the
    // runs table is there.
    QVERIFY(!text.contains(kRunsTitle));
    QVERIFY(!text.contains(QStringLiteral("Trainierte Silben:")));
    QVERIFY(rowNumbers(text).isEmpty());
}

void LoggerPaintDCTest::emptyHistorySaysSo()
{
    // A default UserLog has no entries, so the report prints its message and no period line on a
    // single page.
    const UserLog log;
    const QString pdf = m_dir.filePath(QStringLiteral("empty.pdf"));
    QCOMPARE(print(source(log), pdf), LoggerPaintDC::PrintResult::Printed);
    const QString text = poppler::text(pdf);
    QVERIFY(text.contains(QStringLiteral("Es liegen keine Übungen vor.")));
    QVERIFY(!text.contains(QStringLiteral("Übungszeitraum")));
    QCOMPARE(poppler::info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
}

void LoggerPaintDCTest::practiceDayIsSingularForOneDay()
{
    const QString pdf = m_dir.filePath(QStringLiteral("days.pdf"));
    // history and print reuse their file names, so the second call below overwrites both the log
    // file and the PDF.
    QCOMPARE(print(source(history(1, 1)), pdf), LoggerPaintDC::PrintResult::Printed);
    QVERIFY(
        poppler::text(pdf).contains(QRegularExpression(QStringLiteral("Übungstage: +1 Tag\\n"))));
    QCOMPARE(print(source(history(2, 1)), pdf), LoggerPaintDC::PrintResult::Printed);
    QVERIFY(
        poppler::text(pdf).contains(QRegularExpression(QStringLiteral("Übungstage: +2 Tage\\n"))));
}

void LoggerPaintDCTest::absentNamesPrintAsEmptyText()
{
    const UserLog log = history(2, 1);
    ReportSource nameless = source(log);
    // A default ORVA_Proband has no names. The header drops the name, and the labels are followed
    // by nothing, not by '#'.
    const ORVA_Proband noNames;
    nameless.client = &noNames;
    const QString pdf = m_dir.filePath(QStringLiteral("nameless.pdf"));
    QCOMPARE(print(nameless, pdf), LoggerPaintDC::PrintResult::Printed);
    const QString text = poppler::text(pdf);
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("ORVA Übungsbericht +- +Seite 1"))),
             qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Klient:\\s*\\n"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Geburtsdatum:\\s*\\n"))));
    QVERIFY(!text.contains(QLatin1Char('#')));
}

void LoggerPaintDCTest::pageTooSmallForOneLineEndsTheJob()
{
    // A label 50 x 30 mm: its 2 cm margins leave no room for the header and one line.
    const QString pdf = m_dir.filePath(QStringLiteral("label.pdf"));
    const QPageSize label(QSizeF(50, 30), QPageSize::Millimeter, QStringLiteral("label"));
    // The job stops with PageTooSmall and removes its output, so no PDF exists afterwards.
    QCOMPARE(print(source(history(20, 5)), pdf, label), LoggerPaintDC::PrintResult::PageTooSmall);
    QVERIFY(!QFile::exists(pdf)); // nothing half-printed is left
    // A card of A6 still takes a few lines a page: it is printed on as many pages as it needs.
    const QString card = m_dir.filePath(QStringLiteral("card.pdf"));
    QCOMPARE(print(source(history(20, 5)), card, QPageSize(QPageSize::A6)),
             LoggerPaintDC::PrintResult::Printed);
    QVERIFY(poppler::info(card, QStringLiteral("Pages")).toInt() > 3);
    // The text of all pages together must hold all 20 rows, spread over more than three A6 pages.
    QCOMPARE(rowNumbers(poppler::text(card)).size(), 20);
}

void LoggerPaintDCTest::pageLimitEndsTheJob()
{
    const QString pdf = m_dir.filePath(QStringLiteral("limit.pdf"));
    // 150 runs need at least three A4 pages, as the first test shows, so a limit of 2 ends the job
    // with TooManyPages and leaves no file.
    QCOMPARE(print(source(history(150, 5)), pdf, QPageSize(QPageSize::A4), true, true, 2),
             LoggerPaintDC::PrintResult::TooManyPages);
    QVERIFY(!QFile::exists(pdf));
}

void LoggerPaintDCTest::screenScrollsByTheViewsPosition()
{
    const UserLog log = history(150, 40);
    // Paints the report into a fresh 700 x 500 image scrolled to the given position. A false
    // return from paint empties the image, which fails the isNull check.
    const auto paint = [&](QPoint position, RecordingScrollView &view) {
        view.position = position;
        QImage image(700, 500, QImage::Format_RGB32);
        // Magenta shows any pixel the report leaves unpainted, so the white at (5, 5) proves the
        // report fills its background.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        DrawingSurface surface(m_palette);
        surface.begin(&painter, image.rect());
        LoggerPaintDC report(false);
        report.setup(&view, source(log));
        if (!report.paint(surface)) // the screen never breaks a page
            image = QImage();
        surface.end();
        return image;
    };
    RecordingScrollView view;
    const QImage top = paint(QPoint(0, 0), view);
    QVERIFY(!top.isNull());
    QDir().mkpath(QStringLiteral("artefacts"));
    top.save(QStringLiteral("artefacts/report-screen.png"));
    QVERIFY(top.pixel(5, 5) == qRgb(255, 255, 255)); // the whole surface is white first
    // The drawn report is far taller than the window: 150 rows and the syllables.
    QVERIFY2(view.paintSize.height() > 150 * 15,
             qPrintable(QString::number(view.paintSize.height())));
    QVERIFY2(view.paintSize.width() > 300, qPrintable(QString::number(view.paintSize.width())));

    // Scrolled down by 200, the image's top 300 rows must equal rows 200 to 499 of the unscrolled
    // image and must differ from its own top rows.
    const QImage scrolled = paint(QPoint(0, 200), view);
    QCOMPARE(scrolled.copy(0, 0, 700, 300), top.copy(0, 200, 700, 300));
    QVERIFY(scrolled.copy(0, 0, 700, 300) != top.copy(0, 0, 700, 300));
}

void LoggerPaintDCTest::noiseThresholdsArePrintedPerTrainingDay()
{
    // Seven runs: the tests are i = 2 and 5 (3 and 6 March), and the trainings have -20, -18.5,
    // -15.5, -14 and -11 dB on days 1, 2, 4, 5 and 7.
    const UserLog log = history(7, 3, true);
    const QString pdf = m_dir.filePath(QStringLiteral("thresholds.pdf"));
    QCOMPARE(print(source(log), pdf), LoggerPaintDC::PrintResult::Printed);
    const QString text = poppler::text(pdf, 1);
    poppler::render(pdf, 1, 120, QStringLiteral("artefacts/report-noise-thresholds.png"));
    QVERIFY2(text.contains(QStringLiteral("Störpegel-Schwelle je Übungstag:")), qPrintable(text));
    // One row per training day with a threshold; the tests (days 3 and 6) have none.
    for (const auto &[day, value] :
         { std::pair { "01.03.2026", "-20.0 dB" }, std::pair { "02.03.2026", "-18.5 dB" },
           std::pair { "04.03.2026", "-15.5 dB" }, std::pair { "07.03.2026", "-11.0 dB" } }) {
        // Each checked day shows its threshold with one decimal and a count of one run in
        // brackets.
        QVERIFY2(text.contains(
                     QRegularExpression(QStringLiteral("%1\\s+%2\\s+\\(1\\)").arg(day, value))),
                 day);
    }
    // No threshold row may follow 3 March, the day of a test.
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("03\\.03\\.2026\\s+-\\d"))));
    // A history without thresholds has no such part.
    const QString plain = m_dir.filePath(QStringLiteral("plain.pdf"));
    QCOMPARE(print(source(history(7, 3)), plain), LoggerPaintDC::PrintResult::Printed);
    QVERIFY(!poppler::text(plain, 1).contains(QStringLiteral("Störpegel")));
}

QTEST_MAIN(LoggerPaintDCTest)
#include "LoggerPaintDCTest.moc"
