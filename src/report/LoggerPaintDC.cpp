// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LoggerPaintDC.h"

#include "report/DrawingSurface.h"
#include "report/NoiseTrackPainter.h"
#include "report/Palette.h"
#include "report/PrinterDC.h"
#include "support/Logger.h"
#include "support/ProgramVersion.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace orva {

namespace {

/// Thrown by the line operations when the page is full; caught in paint() alone.
struct EndOfPage
{
};

// Widths in units of the normal font (a tenth of "xxxxxxxxxx" is five units).
constexpr double kLabelColumn = 220;
// Column widths of the runs table, in report units converted by units(); they total 561 units, and
// runTableHeader and runTableRow each step through all eight, so this array, kRunHeaders and the
// cells of a row must keep eight entries in the same order.
constexpr double kRunColumns[] = { 33, 99, 99, 66, 66, 66, 66, 66 };
// Header text ids, one per entry of kRunColumns; the header loop reads them by the same index as
// the widths.
constexpr int kRunHeaders[] = { Text::kReportNumber,    Text::kReportDate,
                                Text::kReportDuration,  Text::kReportType,
                                Text::kReportPresented, Text::kReportDistinct,
                                Text::kReportCorrect,   Text::kReportAverageTime };
// Each syllable occupies a group of four such columns, 240 units wide, and groups are set side by
// side across the page.
constexpr double kSyllableColumn = 60;
// The four headers of one syllable group, in the order syllableCellGroup writes name, correct,
// total and average time.
constexpr int kSyllableHeaders[] = { Text::kReportSyllable, Text::kReportCorrectOfWord,
                                     Text::kReportTotal, Text::kReportAverageTime };

/// The sans font of the report: Liberation Sans keeps Arial's metrics, so a page looks the same
/// wherever it is printed. `points` is the height of the character cell (ascent and descent),
/// as font heights are given on the platforms the report's layout was made for; the em is
/// smaller by the font's line spacing.
QFont reportFont(int points, int dotsPerInch, bool bold)
{
    // A 1000-pixel probe measures the font's cell height per em, so the requested cell height can
    // be turned into a pixel size for the em.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    constexpr int kProbe = 1000;
    font.setPixelSize(kProbe);
    const double cellPerEm = QFontMetricsF(font).height() / kProbe;
    // Points to pixels with rounding: adding 36, half of 72, rounds to nearest; 10 points at 96
    // dpi gives (960 + 36) / 72 = 13 pixels of cell.
    const int cell = (points * dotsPerInch + 36) / 72;
    // With the 13-pixel cell above and a cell of, say, 1.15 em, the em becomes round(11.3) = 11
    // pixels; the floor of 1 keeps a tiny resolution from giving a zero size.
    font.setPixelSize(std::max(1, qRound(cell / cellPerEm)));
    return font;
}

} // namespace

// `printing` selects pages with header, footer and EndOfPage breaks; otherwise one scrolled screen
// page on a white background.
LoggerPaintDC::LoggerPaintDC(bool printing)
    : m_printing(printing)
{ }

// `view` may be null, as paginate passes it; paint then uses no scroll position and reports no
// size.
void LoggerPaintDC::setup(ReportScrollView *view, ReportSource source)
{
    m_view = view;
    m_source = std::move(source);
}

// Without a string table every label comes out empty rather than failing.
QString LoggerPaintDC::text(int id) const
{
    return m_source.strings ? m_source.strings->text(id) : QString();
}

// Draws one page and returns whether the report ended on it; on screen it always returns true. The
// surface is held only for the length of this call.
bool LoggerPaintDC::paint(DrawingSurface &surface)
{
    m_surface = &surface;
    const int dpi = surface.painter()->device()->logicalDpiY();
    // selectFont indexes this list by FontIndex, so its order must follow that enum's values.
    m_fonts = { reportFont(10, dpi, false), reportFont(10, dpi, true), reportFont(16, dpi, true),
                reportFont(8, dpi, true) };
    const QRect rect = surface.rect();
    int headerHeight = 0;
    // Header and footer come first; the header font's height then moves the body's top down by one
    // header line.
    if (m_printing) {
        drawPageHeader();
        drawPageFooter();
        selectFont(Header);
        headerHeight = surface.textHeight();
    } else {
        surface.fillRect(Palette::kWhite, false, false, rect);
    }
    // Each page walks the report again from its first logical line; m_startLine, kept where the
    // previous page broke, tells the tables where to repeat their headings.
    m_line = 0;
    m_linesOnPage = 0;
    selectFont(Normal);
    // A unit is a fiftieth of ten x's in the normal font: if they measure 70 pixels, a unit is
    // 1.4, margins are 14 pixels and the line gap 7.
    m_unit = textWidth(QStringLiteral("xxxxxxxxxx")) / 50.0;
    m_leftMargin = int(m_unit * 10);
    m_topMargin = int(m_unit * 10);
    m_gap = int(m_unit * 5);
    // Only the screen view scrolls; a printed page always starts at its own rectangle.
    const QPoint scroll = !m_printing && m_view ? m_view->scrollPosition() : QPoint();
    m_left = rect.left() - scroll.x() + m_leftMargin;
    m_top = rect.top() - scroll.y() + headerHeight + m_topMargin;
    m_x = m_left;
    m_y = m_top;
    // The extent starts where the report starts, scrolled or not, so that the scroll range
    // follows the report and not the position it was scrolled to.
    m_maxX = m_left;
    m_maxY = m_top;
    // A width, not a coordinate: it does not move with the scroll position or the page's left
    // edge.
    m_rightLimit = rect.width() - 1 - 2 * m_leftMargin;

    // Stays true only if drawBody reaches its end without newLine or ensureRoom throwing
    // EndOfPage.
    bool ended = true;
    try {
        drawBody();
    } catch (const EndOfPage &) {
        ended = false;
    }
    // The scroll size is pushed only when the extent changed, with the margins and the scroll
    // offset added back so it measures the whole unscrolled report.
    if (!m_printing && m_view && (m_maxX != m_lastMaxX || m_maxY != m_lastMaxY)) {
        m_view->setPaintSize(m_maxX + 2 * m_leftMargin + scroll.x(),
                             m_maxY + 2 * m_topMargin + scroll.y());
        m_lastMaxX = m_maxX;
        m_lastMaxY = m_maxY;
    }
    m_surface = nullptr;
    // Counts pages drawn; the header shows the number before this increment plus one, and paginate
    // compares the count with its page limit.
    ++m_pageCounter;
    // A screen paint never asks for another page, even if a table was cut off.
    return ended || !m_printing;
}

void LoggerPaintDC::drawPageHeader()
{
    selectFont(Header);
    const QRect rect = m_surface->rect();
    const int height = m_surface->textHeight();
    const ORVA_Proband *client = m_source.client;
    const QString title = QStringLiteral("%1 %2 %3   -   %4 %5")
                              .arg(text(Text::kReportTitle),
                                   client ? client->firstName().value_or(QString()) : QString(),
                                   client ? client->lastName().value_or(QString()) : QString(),
                                   text(Text::kReportPage))
                              .arg(m_pageCounter + 1);
    // The title spans the page width in the header font; the rule below it sits exactly one header
    // line under the top.
    m_surface->drawText(QRect(rect.left(), rect.top(), rect.width(), height), true, true, title);
    m_surface->horizontal(Palette::kNearBlack, 1, rect.left(), rect.right(), rect.top() + height);
}

void LoggerPaintDC::drawPageFooter()
{
    selectFont(Footer);
    const QRect rect = m_surface->rect();
    const int height = m_surface->textHeight();
    const QString footer =
        QStringLiteral("%1 %2 %3")
            .arg(text(Text::kCreatedWith), ProgramVersion::text(), text(Text::kMaker));
    // The footer box runs from two footer lines above the bottom to the bottom right corner.
    m_surface->drawText(QRect(QPoint(rect.left(), rect.bottom() - 2 * height), rect.bottomRight()),
                        true, true, footer);
}

// Also sets the font textWidth measures with, so a width taken before selectFont uses the previous
// font.
void LoggerPaintDC::selectFont(FontIndex font)
{
    m_font = font;
    m_surface->setFont(&m_fonts[font]);
}

int LoggerPaintDC::textWidth(const QString &text) const
{
    // Measured against the painter's device so that printer and screen resolutions give their own
    // widths.
    return QFontMetrics(m_fonts[m_font], m_surface->painter()->device()).horizontalAdvance(text);
}

void LoggerPaintDC::updateMax(int x, int y)
{
    m_maxX = std::max(m_maxX, x);
    m_maxY = std::max(m_maxY, y);
}

// m_line advances even for lines that are not drawn, keeping line numbers the same on every page
// pass; only a drawn line moves m_y.
void LoggerPaintDC::newLine()
{
    if (isVisible()) {
        // A line counts as printed only when all of it is on the page.
        if (m_y + m_surface->textHeight() <= m_surface->rect().bottom())
            ++m_linesOnPage;
        m_x = m_left;
        m_y += m_surface->textHeight() + m_gap;
        updateMax(m_x, m_y);
    }
    ++m_line;
    // Checked after the move, so an EndOfPage thrown here records the next, undrawn line as where
    // the following page starts.
    ensureRoom(1);
}

void LoggerPaintDC::ensureRoom(int lines)
{
    if (!m_printing)
        return;
    // Against the surface's height rather than its bottom edge, so a page ends a top margin
    // early rather than late.
    if (m_y + lines * (m_surface->textHeight() + m_gap) > m_surface->rect().height()) {
        // The line and which table was open are kept so the next page can begin that table again
        // with its title and header.
        m_startLine = m_line;
        m_endedInTestTable = m_inTestTable;
        m_endedInWordTable = m_inWordTable;
        throw EndOfPage {};
    }
}

void LoggerPaintDC::textLine(const QString &line, FontIndex font)
{
    selectFont(font);
    if (isVisible()) {
        m_x = m_left;
        m_surface->textOut(m_x, m_y, line);
        updateMax(m_x + textWidth(line), m_y);
    }
    newLine();
}

void LoggerPaintDC::labelledLine(int label, const QString &value)
{
    if (isVisible()) {
        m_x = m_left;
        selectFont(Bold);
        const QString labelText = text(label) + QLatin1Char(':');
        const int labelWidth = textWidth(labelText);
        m_surface->textOut(m_x, m_y, labelText);
        // A label wider than the label column pushes its value 5 pixels past the label's end
        // instead of overlapping it.
        const int offset = labelWidth > units(kLabelColumn) ? labelWidth + 5 : units(kLabelColumn);
        selectFont(Normal);
        m_surface->textOut(m_x + offset, m_y, value);
        updateMax(m_x + offset + labelWidth + textWidth(value), m_y);
    }
    newLine();
}

void LoggerPaintDC::titleLine(int title, QString &remembered)
{
    // The title is kept so that a table broken across pages can repeat it on the next page.
    remembered = text(title) + QLatin1Char(':');
    textLine(remembered, Bold);
}

void LoggerPaintDC::verticalRule(int x)
{
    // Rules sit one left margin before the text x, giving each cell left padding, and reach half a
    // gap above and below the line.
    m_surface->vertical(Palette::kNearBlack, 1, x - m_leftMargin, m_y - m_gap / 2,
                        m_y + m_surface->textHeight() + m_gap / 2);
}

void LoggerPaintDC::topRule(int from, int to)
{
    // The +1 lets the rule reach the pixel of the closing vertical rule at `to`.
    m_surface->horizontal(Palette::kNearBlack, 1, from - m_leftMargin, to - m_leftMargin + 1,
                          m_y - m_gap / 2);
}

void LoggerPaintDC::bottomRule(int from, int to)
{
    m_surface->horizontal(Palette::kNearBlack, 1, from - m_leftMargin, to - m_leftMargin + 1,
                          m_y + m_surface->textHeight() + m_gap / 2);
}

// Client name and birthday, then either a no-entries line or statistics, thresholds and the
// optional tables.
void LoggerPaintDC::drawBody()
{
    const ORVA_Proband *client = m_source.client;
    textLine(QStringLiteral("%1: %2 %3")
                 .arg(text(Text::kReportClient),
                      client ? client->firstName().value_or(QString()) : QString(),
                      client ? client->lastName().value_or(QString()) : QString()),
             Bold);
    // A birthday that was never entered is left empty, not shown as the field's input mask.
    const bool hasBirthday = client && client->birthday().isValid();
    textLine(QStringLiteral("%1: %2").arg(text(Text::kReportBirthday),
                                          hasBirthday ? client->birthdayText(m_source.language)
                                                      : QString()),
             Normal);
    newLine();
    // Without a log or with an empty one, only a single bold line follows; nothing below uses the
    // log.
    if (!m_source.log || m_source.log->entries().isEmpty()) {
        textLine(text(Text::kReportNoEntries), Bold);
        return;
    }
    // Statistics are computed from the entries in the report's time zone, which also decides which
    // day a run falls on.
    drawStatistics(ReportStatistics::compute(m_source.log->entries(), m_source.zone));
    drawThresholds();
    if (m_showTests)
        drawRunTable();
    if (m_showSyllables)
        drawSyllableTable();
}

void LoggerPaintDC::drawStatistics(const ReportStatistics &s)
{
    const auto number = [](qint64 n) { return QString::number(n); };
    labelledLine(Text::kReportPeriod, s.period);
    labelledLine(Text::kReportTotalTime, ReportStatistics::durationText(s.all.seconds));
    labelledLine(Text::kReportTrainingTime, ReportStatistics::durationText(s.training.seconds));
    labelledLine(Text::kReportTestTime, ReportStatistics::durationText(s.test.seconds));
    labelledLine(Text::kReportEntries, number(s.all.entries));
    labelledLine(Text::kReportTrainings, number(s.training.entries));
    labelledLine(Text::kReportTests, number(s.test.entries));
    newLine();
    labelledLine(Text::kReportDistinctSyllables, number(qint64(m_source.log->words().size())));
    labelledLine(Text::kReportTrainedSyllables, number(s.training.syllables));
    labelledLine(Text::kReportTestedSyllables, number(s.test.syllables));
    newLine();
    labelledLine(Text::kReportPracticeDays,
                 QStringLiteral("%1 %2")
                     .arg(s.all.days)
                     .arg(text(s.all.days == 1 ? Text::kReportDay : Text::kReportDays)));
    labelledLine(Text::kReportTimePerDay, ReportStatistics::durationText(s.averageSecondsPerDay));
    labelledLine(Text::kReportSyllablesPerDay, number(s.averageSyllablesPerDay));
}

// A chart of the daily noise thresholds followed by one text line per day; nothing when no day has
// a threshold.
void LoggerPaintDC::drawThresholds()
{
    const QList<DailyThreshold> days =
        NoiseTrackPainter::dailyThresholds(m_source.log->entries(), m_source.zone);
    if (days.isEmpty())
        return;
    constexpr int kChartLines = 8;
    newLine();
    // Title and chart, plus one line, are kept together: a page without room for them breaks
    // before the title.
    ensureRoom(kChartLines + 2);
    QString title;
    titleLine(Text::kThresholdPerDay, title);
    if (isVisible()) {
        // At most 440 units wide, or the room left on the page when that is less.
        const int width = std::min(units(kLabelColumn * 2), m_rightLimit - m_left);
        const QRect chart(m_left, m_y, width, kChartLines * (m_surface->textHeight() + m_gap));
        selectFont(Normal);
        NoiseTrackPainter::paintDailyThresholds(*m_surface, chart, days);
        // The chart may change the text color; the following text lines expect near-black.
        m_surface->setTextColor(Palette::kNearBlack);
        updateMax(chart.right(), chart.bottom());
    }
    // The chart was drawn straight onto the surface; these eight newLine calls reserve its height
    // in the line count so later lines fall below it on every pass.
    for (int i = 0; i < kChartLines; ++i)
        newLine();
    for (const DailyThreshold &day : days) {
        textLine(QStringLiteral("%1   %2   (%3)")
                     .arg(day.day.toString(QStringLiteral("dd.MM.yyyy")),
                          NoiseTrackPainter::thresholdText(day.thresholdDb))
                     .arg(day.runs),
                 Normal);
    }
}

// The table is indented by one left margin while rows are drawn and restored afterwards;
// ensureRoom(4) keeps the title, the header and the first rows together.
void LoggerPaintDC::drawRunTable()
{
    newLine();
    ensureRoom(4);
    titleLine(Text::kReportRuns, m_testTableTitle);
    m_left += m_leftMargin;
    m_inTestTable = true;
    runTableHeader();
    for (int i = 0; i < m_source.log->entries().size(); ++i)
        runTableRow(i);
    m_inTestTable = false;
    m_left -= m_leftMargin;
}

// An empty word list gives one message line and no header.
void LoggerPaintDC::drawSyllableTable()
{
    newLine();
    if (m_source.log->words().empty()) {
        textLine(text(Text::kReportNoSyllables), Bold);
        return;
    }
    ensureRoom(4);
    titleLine(Text::kReportSyllables, m_wordTableTitle);
    m_left += m_leftMargin;
    m_inWordTable = true;
    syllableTableHeader();
    for (const auto &[name, stats] : m_source.log->words())
        syllableCellGroup(name, stats);
    m_inWordTable = false;
    m_left -= m_leftMargin;
}

// Opens a table again on a new page: one extra text height of space, the remembered title at the
// unindented left, then the header.
void LoggerPaintDC::continueTable(const QString &title, void (LoggerPaintDC::*header)())
{
    m_y += m_surface->textHeight();
    m_left -= m_leftMargin;
    textLine(title, Bold);
    m_left += m_leftMargin;
    (this->*header)();
    // The title and header are extras of this page: the row keeps the line it was counted on.
    m_line -= 2;
}

void LoggerPaintDC::runTableHeader()
{
    if (isVisible()) {
        selectFont(Bold);
        m_x = m_left;
        for (int c = 0; c < 8; ++c) {
            verticalRule(m_x);
            m_surface->textOut(m_x, m_y, text(kRunHeaders[c]));
            m_x += units(kRunColumns[c]);
        }
        verticalRule(m_x);
        topRule(m_left, m_x);
        bottomRule(m_left, m_x);
        updateMax(m_x, m_y);
    }
    newLine();
}

void LoggerPaintDC::runTableRow(int i)
{
    if (isVisible()) {
        // Only the first row of the page that follows a break inside this table repeats the title
        // and header.
        if (m_printing && m_endedInTestTable && m_line == m_startLine) {
            m_endedInTestTable = false;
            continueTable(m_testTableTitle, &LoggerPaintDC::runTableHeader);
        }
        selectFont(Normal);
        const UserLogEntry &entry = m_source.log->entries().at(i);
        // Entry type 1 is shown as training; every other value as test.
        const QString cells[] = {
            QString::number(i + 1),
            ReportStatistics::dateText(entry.start, m_source.zone),
            ReportStatistics::shortDurationText(entry.duration),
            entry.type == 1 ? QStringLiteral("Trn.") : QStringLiteral("Tst."),
            QString::number(entry.presented),
            QString::number(entry.distinct),
            QString::number(entry.correct),
            QStringLiteral("%1 ms").arg(entry.average),
        };
        m_x = m_left;
        for (int c = 0; c < 8; ++c) {
            verticalRule(m_x);
            m_surface->textOut(m_x, m_y, cells[c]);
            m_x += units(kRunColumns[c]);
        }
        verticalRule(m_x);
        bottomRule(m_left, m_x);
        updateMax(m_x, m_y);
    }
    newLine();
}

void LoggerPaintDC::syllableTableHeader()
{
    if (isVisible()) {
        selectFont(Bold);
        m_x = m_left;
        // The header repeats the four column titles group after group until another group would
        // reach the right limit; one group is always drawn.
        const int group = units(4 * kSyllableColumn);
        for (;;) {
            const int start = m_x;
            for (int c = 0; c < 4; ++c) {
                verticalRule(m_x);
                m_surface->textOut(m_x, m_y, text(kSyllableHeaders[c]));
                m_x += units(kSyllableColumn);
            }
            topRule(start, m_x);
            bottomRule(start, m_x);
            verticalRule(m_x);
            // Two adjacent vertical rules mark the boundary between syllable groups.
            verticalRule(m_x + 1);
            updateMax(m_x, m_y);
            if (m_x + group >= m_rightLimit)
                break;
        }
    }
    newLine();
}

// Places one syllable's four cells at m_x and moves on a group; with 1.4-pixel units a group is
// 336 pixels, so from x = 28 with a limit of 1100 the groups start at 28, 364 and 700, and the
// third wraps since 1036 + 336 passes 1100.
void LoggerPaintDC::syllableCellGroup(const QString &name, const WordStats &stats)
{
    const int group = units(4 * kSyllableColumn);
    if (isVisible()) {
        if (m_printing && m_endedInWordTable && m_line == m_startLine) {
            m_endedInWordTable = false;
            // continueTable resets m_x to the left edge through textLine; the group's position is
            // restored after it.
            const int x = m_x;
            continueTable(m_wordTableTitle, &LoggerPaintDC::syllableTableHeader);
            m_x = x;
        }
        selectFont(Normal);
        const int start = m_x;
        const QString cells[] = { name, QString::number(stats.correct),
                                  QString::number(stats.tests + stats.trainings),
                                  QStringLiteral("%1 ms").arg(stats.average) };
        for (const QString &cell : cells) {
            verticalRule(m_x);
            m_surface->textOut(m_x, m_y, cell);
            m_x += units(kSyllableColumn);
        }
        bottomRule(start, m_x);
        verticalRule(m_x);
        verticalRule(m_x + 1);
        updateMax(m_x, m_y);
        // Back to the group's start so the step below moves exactly one group, whether or not the
        // group was drawn.
        m_x = start;
    }
    // Runs on undrawn passes too, so each page pass wraps at the same syllables.
    m_x += group;
    if (m_x + group >= m_rightLimit) {
        m_x = m_left;
        newLine();
    }
}

// Prints the report page after page with a fresh report object, calling `newPage` between pages,
// and stops with an error result rather than loop when a page takes no line or the page limit is
// reached.
LoggerPaintDC::PrintResult LoggerPaintDC::paginate(QPainter *painter,
                                                   const QRect &page,
                                                   int clipRight,
                                                   Palette &palette,
                                                   const ReportSource &source,
                                                   bool showTests,
                                                   bool showSyllables,
                                                   int maxPages,
                                                   const std::function<void()> &newPage)
{
    LoggerPaintDC report(true);
    report.setup(nullptr, source);
    report.setShowTests(showTests);
    report.setShowSyllables(showSyllables);
    DrawingSurface surface(palette);
    for (;;) {
        surface.begin(painter, page);
        surface.setClipRight(clipRight);
        const bool done = report.paint(surface);
        surface.end();
        if (done)
            return PrintResult::Printed;
        // A page that took no line will not take one on the next page either.
        if (!report.drewOnPage()) {
            logMessage(1,
                       "   PTR 30: page %d of the training report holds no line (page %dx%d "
                       "pixels); print job aborted\n",
                       report.pageCounter(), page.width(), page.height());
            return PrintResult::PageTooSmall;
        }
        // pageCounter has already counted the page just drawn, so a report needing more than
        // maxPages stops here before another page is begun.
        if (report.pageCounter() >= maxPages) {
            logMessage(1, "   PTR 31: the training report passes %d pages; print job aborted\n",
                       maxPages);
            return PrintResult::TooManyPages;
        }
        newPage();
    }
}

// Chooses the printer, counts the pages on an image of the printer's resolution, and only then
// prints the same pages for real.
LoggerPaintDC::PrintResult LoggerPaintDC::print(PrinterDC &printer,
                                                QWidget *owner,
                                                Palette &palette,
                                                const ReportSource &source,
                                                bool showTests,
                                                bool showSyllables,
                                                int maxPages)
{
    logMessage(1, "BEGIN: print training report\n");
    if (!printer.choose(owner))
        return PrintResult::Cancelled;
    // The orientation is the printer's before the first page, where a painter can still take it.
    printer.portrait();
    // Margins of at least 2 cm, or the printer's unprintable offset when that is larger; at 600
    // dpi 2 cm is 472 pixels.
    const int left = std::max(printer.offsetX(), int(printer.pixelsPerInchX() * 2 / 2.54));
    const int top = std::max(printer.offsetY(), int(printer.pixelsPerInchY() * 2 / 2.54));
    const QRect page(QPoint(left, top),
                     QPoint(printer.physicalWidth() - left, printer.physicalHeight() - top));
    // The runs table is a little wider than a portrait A4 page inside 2 cm margins: it may use
    // the right margin up to the printable edge rather than lose its last column.
    const int clipRight = printer.physicalWidth() - 1 - printer.offsetX();

    // The pages are counted first on a stand-in of the printer's resolution, since a printer
    // that has begun a document cannot always take it back: a page too small for the report
    // or a report too long for the limit never reaches the printer.
    QImage standIn(1, 1, QImage::Format_RGB32);
    // Dots per meter from dots per inch, 600 / 0.0254 = 23622, give the image the printer's
    // logical resolution, so fonts, units and line breaks match the real pass.
    standIn.setDotsPerMeterX(qRound(printer.pixelsPerInchX() / 0.0254));
    standIn.setDotsPerMeterY(qRound(printer.pixelsPerInchY() / 0.0254));
    {
        QPainter counting(&standIn);
        // The counting pass has nothing to start between pages, hence the empty newPage.
        const PrintResult counted = paginate(&counting, page, clipRight, palette, source, showTests,
                                             showSyllables, maxPages, [] {});
        if (counted != PrintResult::Printed)
            return counted;
    }

    if (!printer.startDocument(documentName()))
        return PrintResult::Cancelled;
    const PrintResult printed =
        paginate(printer.painter(), page, clipRight, palette, source, showTests, showSyllables,
                 maxPages, [&printer] { printer.newPage(); });
    // A failure after the document began aborts the job so no partial report is printed.
    if (printed != PrintResult::Printed) {
        printer.abort();
        return printed;
    }
    printer.endDocument();
    logMessage(1, "END: print training report\n");
    return PrintResult::Printed;
}

} // namespace orva
