// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/MainView.h"

#include "engine/ProgramData.h"
#include "engine/RunController.h"
#include "mainwindow/Artwork.h"
#include "mainwindow/CanvasPainter.h"
#include "mainwindow/ClientFields.h"
#include "mainwindow/MainWindow.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/TextIds.h"

#include <QApplication>
#include <QSlider>

namespace orva {

// Only fonts and the logo are made here; no child window exists until create() runs. The fonts are
// scaled from the application font by the window's vertical DPI. The logo is rendered once, and
// create() hands its address to the child windows.
MainView::MainView(MainWindow &window,
                   ProgramData &data,
                   RunController &controller,
                   ClientFields &fields,
                   Palette &palette,
                   TimerService &timers,
                   const Clock &clock,
                   Hooks hooks)
    : m_window(&window)
    , m_data(data)
    , m_controller(controller)
    , m_fields(fields)
    , m_palette(palette)
    , m_timers(timers)
    , m_clock(clock)
    , m_hooks(std::move(hooks))
    , m_fonts(MainFonts::forScreen(QApplication::font(), window.logicalDpiY()))
    , m_logo(Artwork::render(Artwork::kLogo))
{
    // Widgets under the main window that are given no font of their own take the normal size from
    // their parent.
    window.setFont(m_fonts.normal);
}

MainView::~MainView() = default;

// The order matters. The children and fields must exist before the tool tips collect their areas.
// The slider gets its value before its handler is connected. The final onSize() is the first call
// that moves windows; earlier calls only computed the layout.
void MainView::create()
{
    logMessage(1, "BEGIN : createSubWindows\n");
    QWidget *canvas = m_window->canvas();
    const int uiLanguage = m_data.startup().uiLanguage;
    m_children = std::make_unique<ChildWindows>(m_palette, m_data.strings(), m_fonts.normal);
    // The panel callbacks read the view's state each time they are called, so the bar width
    // follows every later layout. The interface language is captured once, as it stood at
    // creation.
    m_children->create(
        canvas,
        mainWindowChildren(
            { [this] { return panelState(); }, [this] { return m_layout.barWidth; },
              [this, uiLanguage] { return m_data.experiment().client().runDateText(uiLanguage); },
              &m_logo, m_hooks.paintReport }),
        m_window, m_hooks.command);
    m_fields.create(canvas, m_window);
    // The slider holds the negated threshold, so a threshold of 30 shows as -30. Because this runs
    // before the connect below, the initial value does not call thresholdChanged.
    m_children->slider()->setValue(-m_data.settings().threshold);
    // QSlider also emits valueChanged on a setValue() that changes the value, so showThreshold()
    // reaches this handler too. The handler negates the value back and writes it through the hook.
    QObject::connect(m_children->slider(), &QSlider::valueChanged, m_window, [this](int value) {
        m_hooks.thresholdChanged(-value);
        if (QWidget *meter = child(kLevelMeterId))
            meter->update();
    });
    // The main window is the watcher, so MainWindow::eventFilter forwards the children's mouse
    // moves to the tool tips.
    m_toolTips = std::make_unique<MainToolTips>(m_data.strings(), m_timers, m_fonts.normal);
    m_toolTips->setOwner(canvas);
    m_toolTips->addWindows(m_children->toolTips(), m_window);
    m_toolTips->addWindows(m_fields.toolTips(), m_window);
    onSize(canvas->width(), canvas->height());
    logMessage(1, "END : createSubWindows\n");
}

// Entry fields are searched first and win over a child window with the same id. Before create()
// only the fields are searched.
QWidget *MainView::child(int id) const
{
    QWidget *field = m_fields.field(id);
    return field || !m_children ? field : m_children->child(id);
}

// The layout is always recomputed, so layout() stays valid before create(). Moving windows waits
// until the children exist. m_toolTips is set in the same create() call, so it is not null here.
void MainView::onSize(int width, int height)
{
    logMessage(1, "BEGIN: On Size\n");
    m_layout = MainWindowLayout::calculate(width, height, m_fonts.metrics());
    if (!m_children)
        return;
    m_children->move(m_layout, m_reportView);
    m_fields.move(m_layout);
    // The tool tip areas follow only after the windows have moved, because they take their places
    // from them.
    m_toolTips->followWindows();
    if (m_hooks.laidOut)
        m_hooks.laidOut(m_reportView);
}

void MainView::layoutMainWindow()
{
    // m_window is a QPointer and becomes null once the main window is destroyed.
    if (m_window)
        onSize(m_window->canvas()->width(), m_window->canvas()->height());
}

// A fresh snapshot is built on every paint and callback, so the panels always see the current
// controller and experiment.
PanelState MainView::panelState() const
{
    PanelState state;
    state.experiment = &m_data.experiment();
    state.noiseTrack = &m_data.experiment().adaptiveNoise().record();
    state.strings = &m_data.strings();
    state.programState = m_controller.programState();
    state.highlight = m_controller.isHighlighted();
    state.guide = m_guide;
    state.modeName = m_controller.panelText().modeLabel();
    state.stateText = m_controller.panelText().stateText();
    // With no recording query set, the status line reports no recording.
    state.recording = m_recording && m_recording();
    state.paintOrder = m_paintOrder;
    // While waiting for audio, time runs to now; otherwise it stops at the answer. For example, a
    // start at 1,000,000 µs and an end at 1,750,000 µs give 750 ms. An end before the start is
    // clamped to 0.
    const qint64 endUs = m_controller.inState(ProgramState::WaitForAudio)
        ? m_clock.nowUs()
        : m_controller.answerTimeUs();
    state.elapsedMs = std::max<qint64>(0, (endUs - m_controller.syllableStartUs()) / 1000);
    state.inputPeak = m_inputPeak;
    state.thresholdDb = m_data.settings().threshold;
    state.largeFont = m_fonts.large;
    state.mediumFont = m_fonts.medium;
    return state;
}

void MainView::onPaint(QPainter &painter)
{
    logMessage(9, "BEGIN: On Paint\n");
    if (!m_window)
        return;
    // A caption is painted only while its child exists and is visible, so windowSettings() changes
    // what the canvas draws.
    paintCanvas(painter, m_window->canvas()->rect(), m_palette, m_fonts.normal, m_layout,
                m_data.strings(), panelState(), [this](int id) {
                    QWidget *widget = child(id);
                    return widget && widget->isVisible();
                });
}

// Each child repaints the panels named in the flags. The canvas itself updates only when
// Panel::MainWindow is among them.
void MainView::repaint(Panels panels)
{
    if (!m_window || !m_children)
        return;
    m_children->repaint(panels);
    if (panels & Panel::MainWindow)
        m_window->canvas()->update();
}

void MainView::focusMainWindow()
{
    if (m_window)
        m_window->canvas()->setFocus();
}

// This snapshot feeds both the menu rules and the window visibility rules.
CommandState MainView::commandState() const
{
    CommandState state;
    state.programState = m_controller.programState();
    state.runState = m_controller.runState();
    state.reportView = m_reportView;
    state.testMode = m_data.experiment().isTestMode();
    state.groupDisplay = m_data.experiment().client().displayMode();
    state.mayPrint = m_controller.mayPrint();
    state.maySave = m_controller.maySave();
    return state;
}

void MainView::menuSettings()
{
    logMessage(7, "BEGIN: menuSettings\n");
    if (m_window)
        m_window->enableMenuItems(orva::menuSettings(commandState()));
}

void MainView::windowSettings()
{
    logMessage(7, "BEGIN: windowSettings\n");
    if (!m_window || !m_children)
        return;
    // After the visibility changes, the canvas is updated because its captions depend on which
    // children are visible.
    m_children->setVisibility(orva::windowSettings(commandState()));
    m_window->canvas()->update();
}

void MainView::stateChanged()
{
    windowSettings();
    menuSettings();
    repaint(Panel::MainWindow);
}

// The layout is recomputed before the bars are added, so barRect() uses the new chart area. Only
// judged syllables get a tool tip, and each bar keeps its sequence index.
void MainView::runOpened()
{
    m_guide = false;
    m_paintOrder = getPaintOrder(m_data.experiment());
    windowSettings();
    menuSettings();
    layoutMainWindow();
    if (m_toolTips) {
        m_toolTips->removeBars();
        const ORVA_Experiment &experiment = m_data.experiment();
        const PanelState state = panelState();
        for (int i = 0; i < experiment.sequence().count(); ++i) {
            if (experiment.sequence().at(i).result == Unjudged)
                continue;
            m_toolTips->addBar(PanelPainters::barRect(state, m_layout.chart, m_layout.barWidth, i),
                               PanelPainters::resultToolTipText(experiment, m_data.strings(), i));
        }
    }
    repaint(Panel::MainWindow | Panel::Result | Panel::Chart | Panel::Syllable | Panel::Status);
}

// The flag is stored even before create(). The chart's tool tip text follows the view.
// layoutMainWindow() runs last, so the laidOut hook gets the new view.
void MainView::setReportView(bool reportView)
{
    m_reportView = reportView;
    if (!m_children)
        return;
    m_children->setReportView(reportView);
    m_toolTips->setText(child(kChartId), reportView ? Text::kReportChartTip : Text::kChartTip);
    windowSettings();
    menuSettings();
    layoutMainWindow();
}

void MainView::showThreshold(int threshold)
{
    // Before create() there is no slider, and nothing happens.
    if (QSlider *thresholdSlider = slider())
        thresholdSlider->setValue(-threshold);
}

// The peak is always stored for the meter. The result panel repaints only while listening;
// otherwise the empty set repaints no panel and leaves the canvas alone.
void MainView::showInputPeak(double peak, bool listening)
{
    m_inputPeak = peak;
    repaint(listening ? Panels(Panel::Result) : Panels());
    if (QWidget *meter = child(kLevelMeterId))
        meter->update();
}

void MainView::enableButton(RunButton button, bool enabled)
{
    if (m_children)
        m_children->enableButton(button, enabled);
}

// What a run's events mean for the window. The wrong button opens with the run and closes at the
// end of its first syllable, as it always has; after that it follows the verdict.

void MainView::runStarted()
{
    // The report view gives way and the short guide is no longer shown.
    if (m_reportView)
        setReportView(false);
    // Bars from an earlier or opened run are dropped, and the chart begins empty.
    m_guide = false;
    m_paintOrder = getPaintOrder(m_data.experiment());
    if (m_toolTips)
        m_toolTips->removeBars();
    windowSettings();
    menuSettings();
    layoutMainWindow();
    // Wrong opens with the run, before any answer exists.
    enableButton(RunButton::Wrong, true);
    enableButton(RunButton::Abort, true);
}

void MainView::countdownChanged()
{
    enableButton(RunButton::Abort, true);
    repaint(Panel::Status | Panel::MainWindow);
}

void MainView::syllableStarted(int)
{
    // Each new syllable may be aborted again.
    enableButton(RunButton::Abort, true);
    repaint(Panel::Syllable | Panel::Result);
}

void MainView::highlightChanged()
{
    repaint(Panel::Syllable);
}

// Wrong is enabled only for an index inside the sequence whose result is not NoAnswer. Reject is
// enabled for any answer.
void MainView::answerTaken(int measurement)
{
    const ORVA_Experiment &experiment = m_data.experiment();
    const bool answered = measurement >= 0 && measurement < experiment.sequence().count()
        && experiment.sequence().at(measurement).result != NoAnswer;
    enableButton(RunButton::Reject, true);
    enableButton(RunButton::Wrong, answered);
    repaint(Panel::Result);
}

void MainView::verdictGiven(int, Verdict verdict)
{
    // The operator's key or button: the keys go back to the main window.
    if (verdict != Verdict::Discarded)
        focusMainWindow();
    enableButton(RunButton::Reject, false);
    enableButton(RunButton::Wrong, false);
    repaint(Panel::Result);
}

void MainView::syllableEnded(int measurement, bool recorded)
{
    const ORVA_Experiment &experiment = m_data.experiment();
    // A bar is added only for a recorded syllable with an index inside the sequence. The bar comes
    // from the current layout.
    if (recorded && m_toolTips && measurement >= 0 && measurement < experiment.sequence().count())
        m_toolTips->addBar(
            PanelPainters::barRect(panelState(), m_layout.chart, m_layout.barWidth, measurement),
            PanelPainters::resultToolTipText(experiment, m_data.strings(), measurement));
    // Every run button is closed once the syllable ends, and answerTaken() reopens them.
    enableButton(RunButton::Reject, false);
    enableButton(RunButton::Wrong, false);
    enableButton(RunButton::Abort, false);
    repaint(Panel::Syllable | Panel::Result | Panel::Time);
}

void MainView::runEnded()
{
    // Only an aborted run takes the focus back to the main window.
    if (m_controller.runState() == RunState::Aborted)
        focusMainWindow();
    windowSettings();
    menuSettings();
    repaint(Panel::Result | Panel::Chart | Panel::Status);
}

void MainView::commentAppended(const QString &note)
{
    // The note is appended to the comment field and then stored at once.
    m_fields.appendComment(note);
    m_fields.storeComment();
}

void MainView::startupWaitEnded()
{
    // The hook ends the controller's start-up wait and then shows the first-run help.
    m_hooks.firstRunHelp();
}

} // namespace orva
