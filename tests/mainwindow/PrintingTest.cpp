// SPDX-License-Identifier: GPL-3.0-or-later
// Printing from the main window: the run's result from the menu, and the report view with its
// scroll bar, check boxes and "Drucken" button, on the demo installation with printouts to PDF.
#include "../report/PopplerTools.h"
#include "ScratchInstallation.h"
#include "TestTimers.h"
#include "fakes/ManualClock.h"
#include "fakes/RecordingMessageBoxes.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/QS_ScrollBar.h"
#include "report/PrinterChooser.h"
#include "support/TextIds.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace orva;
using orva::test::TestTimers;

// Each test gets a fresh main window on a scratch copy of the demo installation. Every printout
// goes through a PDF printer chooser into one file, which the test then reads back with the
// poppler tools.
class PrintingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuPrintsTheFinishedPreTest();
    void nothingIsPrintedBeforeARun();
    void abortedRunIsPrintedOnlyWhenItsPrintModeSaysAlways();
    void reportViewScrollsSwitchesAndPrints();
    void reportWheelWorksOverTheWholeViewUnlessShiftOrCtrlIsHeld_data();
    void reportWheelWorksOverTheWholeViewUnlessShiftOrCtrlIsHeld();
    void pageTooSmallForTheReportIsSaidAndLeavesNoFile();

private:
    // Only valid between init and cleanup, because m_content is empty outside them.
    MainWindowContent &content() { return *m_content; }
    void runPreTest();
    // Returns the first QAction whose data equals the number, or null when none does.
    QAction *menuAction(int command) const;

    QString m_demo;
    // A new copy per test, so files that one test writes never reach the next.
    std::unique_ptr<test::ScratchInstallation> m_installation;
    std::unique_ptr<PdfPrinterChooser> m_printer;
    // The one path every printout goes to; tests check that it does not exist to show that nothing
    // was printed.
    QString m_pdf;
    // Time moves only when a test advances m_timers, so delays in the run are exact.
    test::ManualClock m_clock;
    // Records boxes instead of showing them; tests read the list and may queue answers for later
    // boxes.
    test::RecordingMessageBoxes m_boxes;
    std::unique_ptr<TestTimers> m_timers;
    std::unique_ptr<MainWindowContent> m_content;
    std::unique_ptr<MainWindow> m_window;
};

// Skips the whole case when the demo media or the poppler tools are missing, since the printing
// tests check their PDFs with those tools.
void PrintingTest::initTestCase()
{
    m_demo = QStringLiteral(ORVA_DEMO_DIR);
    if (!QFile::exists(m_demo + QStringLiteral("/media/de_de/Silben81/ba.wav")))
        QSKIP("the demo installation is made by the test demo.installation");
    if (!poppler::available())
        QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed");
}

void PrintingTest::init()
{
    m_installation = std::make_unique<test::ScratchInstallation>(m_demo);
    m_pdf = m_installation->path(QStringLiteral("printout.pdf"));
    m_printer = std::make_unique<PdfPrinterChooser>(m_pdf);
    // Every test prints on A4 at 120 dots per inch unless it changes the page size itself, as the
    // too-small-page test does.
    m_printer->setResolution(120);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    StartupOptions options = m_installation->options();
    // The content's print commands then write m_pdf, so no real printer is involved.
    options.printers = m_printer.get();
    m_timers = std::make_unique<TestTimers>(m_clock);
    // The window's timers run on m_clock and fire only when the test advances them.
    options.timers = m_timers.get();
    m_boxes.boxes.clear();
    m_content = std::make_unique<MainWindowContent>(options, m_clock, m_boxes);
    m_window = std::make_unique<MainWindow>(*m_content, m_content->strings());
    m_window->resize(1200, 860);
    // onCreate must succeed before the window is shown, and onShown follows only once the window
    // is exposed.
    QVERIFY(m_content->onCreate(m_window.get()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_content->onShown();
    // A second clear drops any boxes raised while starting, so each test sees only the boxes its
    // own steps cause.
    m_boxes.boxes.clear();
}

void PrintingTest::cleanup()
{
    // The objects are destroyed in reverse order of creation. The window was built on a reference
    // to the content, and the content was given a pointer to m_timers, so the other order would
    // leave them pointing at freed objects.
    m_window.reset();
    m_content.reset();
    m_timers.reset();
    m_installation.reset();
}

QAction *PrintingTest::menuAction(int command) const
{
    // A linear search over every QAction below the window, matched by its integer data.
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

void PrintingTest::runPreTest()
{
    // F6 is the key that the command rules map to StartPreTest.
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    m_timers->advanceMs(2250);
    // The test gives twelve answers, each 10 ms slower than the last: 450 ms for the first and 560
    // ms for the twelfth. After each answer the clock runs on to the timer named "wait", so the
    // next item can begin.
    for (int i = 0; i < 12; ++i) {
        m_timers->advanceMs(450 + 10 * i);
        // Reports audio input at the current manual time, which the run takes as a spoken answer.
        content().onAudioInput(m_clock.nowUs());
        m_timers->advanceMs(m_timers->msUntil("wait"));
    }
    // Twelve answers must end the run; menuPrintsTheFinishedPreTest relies on that count when it
    // looks for "12:" and "Durchschnitt (12)".
    QCOMPARE(content().controller().runState(), RunState::Finished);
}

void PrintingTest::menuPrintsTheFinishedPreTest()
{
    runPreTest();
    // The action with data 32822 is the one whose trigger should write the PDF; it must exist and
    // be enabled after a finished run.
    QAction *print = menuAction(32822);
    QVERIFY(print && print->isEnabled());
    print->trigger();
    // pdfinfo fields: a one-page document whose title is the result's name.
    QCOMPARE(poppler::info(m_pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(poppler::info(m_pdf, QStringLiteral("Title")), QStringLiteral("ORVA Result.txt"));
    const QString text = poppler::text(m_pdf);
    QVERIFY2(text.contains(QStringLiteral("Modus: Vortest")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("12:")));
    QVERIFY(text.contains(QStringLiteral("Durchschnitt (12)")));
    QVERIFY(m_boxes.boxes.isEmpty()); // no box that the command is not there
}

void PrintingTest::nothingIsPrintedBeforeARun()
{
    // Before any run the action is disabled. Sending the command directly to the content must
    // still create no file and raise no box.
    QVERIFY(!menuAction(32822)->isEnabled());
    content().onCommand(32822);
    QVERIFY(!QFile::exists(m_pdf));
    QVERIFY(m_boxes.boxes.isEmpty());
}

void PrintingTest::abortedRunIsPrintedOnlyWhenItsPrintModeSaysAlways()
{
    // Only four of the answers are given before F8 aborts the run.
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    m_timers->advanceMs(2250);
    for (int i = 0; i < 4; ++i) {
        m_timers->advanceMs(450 + 10 * i);
        content().onAudioInput(m_clock.nowUs());
        m_timers->advanceMs(m_timers->msUntil("wait"));
    }
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    QCOMPARE(content().controller().runState(), RunState::Aborted);
    // The default, "only after a complete run", refuses it.
    content().onCommand(32822);
    QVERIFY(!QFile::exists(m_pdf));

    // The rules are copied, changed and written back. menuSettings then recomputes the enabled
    // states; without it the action would stay disabled.
    RunFileRules rules = content().controller().fileRules();
    rules.printMode[0] = FileRule::Always; // pre-test
    content().controller().setFileRules(rules);
    content().menuSettings();
    QVERIFY(menuAction(32822)->isEnabled());
    menuAction(32822)->trigger();
    QCOMPARE(poppler::info(m_pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text = poppler::text(m_pdf);
    // Item 4 must appear with a word and a time in ms, and item 5 must not. This shows that the
    // printout holds exactly the four answered items.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("(^|\\s)4: \\w+ +\\d+ms"))),
             qPrintable(text));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("(^|\\s)5: \\w+"))));
}

void PrintingTest::reportViewScrollsSwitchesAndPrints()
{
    // A history of 150 runs, written by hand for the client.
    content().experiment().client().setLastName(QStringLiteral("Muster"));
    QString path;
    // Returns 0 on success and gives the client's log file path, which the hand-written history
    // then replaces.
    QCOMPARE(content().experiment().createLogFileName(path, true), 0);
    // 150 ExpList lines, each numbered in a field four wide ("[   0]" up to "[ 149]"). The second
    // value of each line is 86400 larger than the one before. The history ends with a single
    // WordList entry.
    QString history = QStringLiteral("ORVA Logfile: Version 2.00.00\r\n[ExpList]\r\n");
    for (int i = 0; i < 150; ++i)
        history += QStringLiteral("[%1] 1 : %2 : 600 : 30 : 6 : 25 : 500\r\n")
                       .arg(i, 4)
                       .arg(1772359200 + i * 86400);
    history += QStringLiteral("[WordList]\r\n[0]ba:::3:7:8:450\r\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(history.toUtf8());
    file.close();

    QAction *view = menuAction(32843);
    QVERIFY(view && view->isEnabled());
    view->trigger();
    QVERIFY(content().isTrainingReportShown());
    // The children are fetched by id and cast; a failed cast gives null, which the loop below
    // rejects.
    auto *printButton = qobject_cast<QPushButton *>(content().child(1157));
    auto *showTests = qobject_cast<QCheckBox *>(content().child(1158));
    auto *showSyllables = qobject_cast<QCheckBox *>(content().child(1159));
    auto *close = qobject_cast<QPushButton *>(content().child(1021));
    for (QWidget *widget :
         { static_cast<QWidget *>(printButton), static_cast<QWidget *>(showTests),
           static_cast<QWidget *>(showSyllables), static_cast<QWidget *>(close) }) {
        QVERIFY(widget && widget->isVisible() && widget->isEnabled());
    }
    QCOMPARE(close->text(), QStringLiteral("Beenden"));
    QWidget *chart = content().child(1012);
    chart->repaint(); // the paint tells the scroll bar how tall the report is
    auto *scrollBar = qobject_cast<QScrollBar *>(content().child(1050));
    QCOMPARE(content().experiment().userLog().entries().size(), 150);
    QVERIFY(scrollBar->isVisible());
    // The bar's range must exceed 150 × 15 = 2250, that is, more than 15 units for each run in the
    // table.
    QVERIFY2(scrollBar->maximum() > 150 * 15, qPrintable(QString::number(scrollBar->maximum())));
    // Screenshots are kept for looking at by hand; no check reads them.
    QDir().mkpath(QStringLiteral("artefacts"));
    m_window->grab().save(QStringLiteral("artefacts/report-view.png"));

    // A wheel notch towards the user over the report moves it down one line step.
    QWidget *canvas = m_window->centralWidget();
    const QPointF over = chart->geometry().center();
    // An angleDelta of (0, -120) is one wheel notch towards the user. It is sent to the canvas
    // rather than to the chart, so the canvas must be the one that scrolls the report.
    QWheelEvent wheel(over, canvas->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    QCOMPARE(scrollBar->value(), 50);
    // Jumps to the end only to save a screenshot of the report's last part.
    scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
    chart->repaint();
    m_window->grab().save(QStringLiteral("artefacts/report-view-end.png"));

    // Without the runs table the report fits the panel: the bar goes.
    QTest::mouseClick(showTests, Qt::LeftButton);
    QVERIFY(!showTests->isChecked());
    chart->repaint();
    QCoreApplication::processEvents(); // the repaint of the scrolled-back panel
    QVERIFY(!scrollBar->isVisible());

    QTest::mouseClick(printButton, Qt::LeftButton);
    // After the click the PDF must follow the check boxes. The count of 150 runs and the syllables
    // section are printed, but no line starting with "Übungen:", because the runs table is
    // switched off.
    QCOMPARE(poppler::info(m_pdf, QStringLiteral("Title")), QStringLiteral("ORVA Übungsbericht"));
    const QString text = poppler::text(m_pdf);
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("Anzahl durchgeführter Übungen: +150"))),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Trainierte Silben:")));
    QVERIFY(!text.contains(
        QRegularExpression(QStringLiteral("^ *Übungen:"), QRegularExpression::MultilineOption)));

    // Closing the report view hides the bar as well.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!content().isTrainingReportShown());
    QVERIFY(!scrollBar->isVisible());
}

void PrintingTest::reportWheelWorksOverTheWholeViewUnlessShiftOrCtrlIsHeld_data()
{
    QTest::addColumn<int>("over"); ///< child id; 0: the main window's own area
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("position"); ///< of the scroll bar after a notch towards the user
    const int none = Qt::NoModifier;
    // Without a modifier, one notch over the chart, over the bar or over the bare window scrolls
    // by kLineStep. With Shift or Ctrl held, the bar stays at 0.
    QTest::newRow("chart") << 1012 << none << QS_ScrollBar::kLineStep;
    QTest::newRow("scroll bar") << 1050 << none << QS_ScrollBar::kLineStep;
    QTest::newRow("main window's area") << 0 << none << QS_ScrollBar::kLineStep;
    QTest::newRow("chart, Shift") << 1012 << int(Qt::ShiftModifier) << 0;
    QTest::newRow("chart, Ctrl") << 1012 << int(Qt::ControlModifier) << 0;
    QTest::newRow("scroll bar, Ctrl") << 1050 << int(Qt::ControlModifier) << 0;
    QTest::newRow("main window's area, Shift") << 0 << int(Qt::ShiftModifier) << 0;
}

void PrintingTest::reportWheelWorksOverTheWholeViewUnlessShiftOrCtrlIsHeld()
{
    QFETCH(int, over);
    QFETCH(int, modifiers);
    QFETCH(int, position);
    // The same 150-run history as in reportViewScrollsSwitchesAndPrints, here without the WordList
    // section.
    content().experiment().client().setLastName(QStringLiteral("Muster"));
    QString path;
    QCOMPARE(content().experiment().createLogFileName(path, true), 0);
    QString history = QStringLiteral("ORVA Logfile: Version 2.00.00\r\n[ExpList]\r\n");
    for (int i = 0; i < 150; ++i)
        history += QStringLiteral("[%1] 1 : %2 : 600 : 30 : 6 : 25 : 500\r\n")
                       .arg(i, 4)
                       .arg(1772359200 + i * 86400);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(history.toUtf8());
    file.close();
    menuAction(32843)->trigger();
    QVERIFY(content().isTrainingReportShown());
    content().child(1012)->repaint(); // the paint tells the scroll bar how tall the report is
    auto *scrollBar = qobject_cast<QScrollBar *>(content().child(1050));
    QVERIFY(scrollBar->isVisible());
    // The bar starts at 0, so the value compared afterwards is the effect of exactly one notch.
    QCOMPARE(scrollBar->value(), 0);

    // Delivered as the window system does: to the window under the mouse that takes mouse
    // events, and from there to its parents while nobody takes it.
    QWidget *canvas = m_window->centralWidget();
    // The spot lies 2 px in from the left edge and 2 px above the bottom of the canvas.
    QPoint spot(2, canvas->height() - 2); // the main window's own, between its children
    if (over) {
        QWidget *child = content().child(over);
        QVERIFY(child && child->isVisible());
        // For a child row, the notch lands on the centre of that child, mapped into canvas
        // coordinates.
        spot = child->mapTo(canvas, child->rect().center());
    } else {
        // For row 0 the spot must hit no child; otherwise that child, not the canvas, would get
        // the event.
        QVERIFY(!canvas->childAt(spot));
    }
    // The event goes to the child under the spot, or to the canvas when there is none. Its
    // position is then mapped into the target's own coordinates.
    QWidget *target = canvas->childAt(spot) ? canvas->childAt(spot) : canvas;
    const QPointF at = target->mapFrom(canvas, spot);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    // Marks the event as coming from the window system, so that sendEvent handles it as real
    // input, including the passing to parents described above.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);
    QCOMPARE(scrollBar->value(), position);
}

void PrintingTest::pageTooSmallForTheReportIsSaidAndLeavesNoFile()
{
    // A 50 × 30 mm custom page, too small for the report.
    m_printer->setPageSize(
        QPageSize(QSizeF(50, 30), QPageSize::Millimeter, QStringLiteral("label")));
    // The report is opened and printed by command ids directly, without clicks.
    content().onCommand(32843);
    content().onCommand(1157);
    QVERIFY(!QFile::exists(m_pdf));
    // Exactly one box, with the text for a page that is too small, and no file left behind.
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].text, content().strings().text(Text::kReportPageTooSmall));
}

QTEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
