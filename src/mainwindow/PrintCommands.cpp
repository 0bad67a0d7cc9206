// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/PrintCommands.h"

#include "dialogs/DialogPrinterChooser.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "mainwindow/rules/CommandRules.h"
#include "report/PrinterDC.h"
#include "report/ResultPrintout.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace orva {

// m_parts is declared before the guarded copies, so it has already been moved in when they read
// from it. Reordering the member declarations would make them read an unset m_parts. m_scrollBar
// is built last of these, from the bar and the chart panel.
PrintCommands::PrintCommands(Parts parts)
    : m_parts(std::move(parts))
    , m_owner(m_parts.owner)
    , m_canvas(m_parts.canvas)
    , m_chart(m_parts.chart)
    , m_statistics(m_parts.statistics)
    , m_showTests(m_parts.showTests)
    , m_showSyllables(m_parts.showSyllables)
    , m_bar(m_parts.scrollBar)
    , m_scrollBar(m_parts.scrollBar, m_parts.chart)
{
    // m_printers ends up pointing at either the caller's chooser or one this object owns through
    // m_ownPrinters, so the print methods dereference it without a check.
    if (m_parts.printers) {
        m_printers = m_parts.printers;
    } else {
        m_ownPrinters = std::make_unique<DialogPrinterChooser>();
        m_printers = m_ownPrinters.get();
    }
    // reportSource() dereferences m_parts.experiment, so an experiment must be given before
    // construction; the report gets its scroll bar and source before any paint can reach it.
    m_report.setup(&m_scrollBar, reportSource());
    // The panels let the wheel through to the client area, where it arrives; the scroll bar
    // would take it by its own rule, so the view's rule is applied there too.
    if (m_canvas)
        m_canvas->installEventFilter(this);
    if (m_bar)
        m_bar->installEventFilter(this);
}

PrintCommands::~PrintCommands()
{
    // QPointer turns null once a widget is destroyed, so filters are removed only from widgets
    // that still exist.
    if (m_canvas)
        m_canvas->removeEventFilter(this);
    if (m_bar)
        m_bar->removeEventFilter(this);
}

ReportSource PrintCommands::reportSource() const
{
    ReportSource source;
    // The source holds addresses of the experiment's user log and client, so it reflects their
    // current contents whenever the report is painted or printed.
    source.log = &m_parts.experiment->userLog();
    source.client = &m_parts.experiment->client();
    source.strings = m_parts.strings;
    source.language = m_parts.language;
    return source;
}

bool PrintCommands::onCommand(int command)
{
    // The print commands return at once. The two check-box commands fall through to repaint the
    // chart panel, so the report shows the new choice of tables.
    switch (command) {
    case Command::Print:
        printResult();
        return true;
    case Command::PrintReport:
        printReport();
        return true;
    case Command::ShowTests:
        // A check box that is absent or already destroyed counts as checked: with m_showTests
        // null, setShowTests(true) is called.
        m_report.setShowTests(!m_showTests || m_showTests->isChecked());
        break;
    case Command::ShowSyllables:
        m_report.setShowSyllables(!m_showSyllables || m_showSyllables->isChecked());
        break;
    default:
        return false;
    }
    if (m_chart)
        m_chart->update();
    return true;
}

void PrintCommands::printResult()
{
    logMessage(1, "BEGIN: On File Print\n");
    RunController &controller = *m_parts.controller;
    // While a run is busy, nothing is printed and only the window is repainted. When printing is
    // not allowed, it returns without even a repaint.
    if (!isFree(controller.programState())) {
        if (m_owner)
            m_owner->update();
        return;
    }
    if (!controller.mayPrint())
        return;
    controller.panelText().setStateText(QStringLiteral(" "));
    if (m_parts.storeComment)
        m_parts.storeComment();
    ORVA_PrinterDC printer(*m_printers);
    ResultPrintout printout(printer, *m_parts.palette);
    // With the statistics panel gone, a height of 0 is passed on.
    const int statisticsHeight = m_statistics ? m_statistics->height() : 0;
    (void)printout.printResult(
        { m_parts.experiment, m_parts.strings, m_parts.language, statisticsHeight }, m_owner);
    if (m_owner)
        m_owner->update();
}

void PrintCommands::printReport()
{
    // Printing the report works only from the report view and while the program is free. Otherwise
    // it does nothing and shows no message.
    if (!m_reportShown || !isFree(m_parts.controller->programState()))
        return;
    PrinterDC printer(*m_printers);
    const LoggerPaintDC::PrintResult result =
        LoggerPaintDC::print(printer, m_owner, *m_parts.palette, reportSource(),
                             m_report.showTests(), m_report.showSyllables());
    // Only these two outcomes are reported to the user; any other result passes silently. The
    // too-many-pages text gets LoggerPaintDC::kMaxPages through arg().
    if (result == LoggerPaintDC::PrintResult::PageTooSmall
        || result == LoggerPaintDC::PrintResult::TooManyPages) {
        const QString text = result == LoggerPaintDC::PrintResult::PageTooSmall
            ? m_parts.strings->text(Text::kReportPageTooSmall)
            : m_parts.strings->text(Text::kReportTooManyPages).arg(LoggerPaintDC::kMaxPages);
        m_parts.boxes->show(m_parts.strings->text(Text::kWarningTitle), text, MessageIcon::Warning,
                            MessageButtons::Ok);
    }
}

bool PrintCommands::paintReport(DrawingSurface &surface)
{
    // false tells the caller to paint its chart instead; the report's own paint result is not
    // passed on.
    if (!m_reportShown)
        return false;
    (void)m_report.paint(surface);
    return true;
}

int PrintCommands::wheelScrollLines(Qt::KeyboardModifiers modifiers, int angleDelta)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return 0;
    // One notch of 120 eighths of a degree is one line step, down for a turn towards the user.
    return -angleDelta / 120;
}

void PrintCommands::setReportShown(bool shown)
{
    m_reportShown = shown;
    // Repainting the chart panel makes it switch at once between the chart and the report.
    m_scrollBar.setWindowSize(!shown);
    if (m_chart)
        m_chart->update();
}

bool PrintCommands::eventFilter(QObject *watched, QEvent *event)
{
    const bool inView = watched == m_canvas || (m_bar && watched == m_bar);
    // While the report is shown, every wheel event on the client area or the scroll bar is
    // consumed, even when Shift or Ctrl yields 0 lines. This keeps the scroll bar from applying
    // its own rule. All other events pass on unchanged.
    if (m_reportShown && inView && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int lines = wheelScrollLines(wheel->modifiers(), wheel->angleDelta().y());
        if (lines != 0)
            m_scrollBar.scrollLines(lines);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orva
