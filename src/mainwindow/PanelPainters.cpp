// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/PanelPainters.h"

#include "engine/ORVA_Experiment.h"
#include "engine/TrainingSettings.h"
#include "report/DrawingSurface.h"
#include "report/NoiseTrackPainter.h"
#include "report/Palette.h"
#include "support/StringTable.h"
#include "support/SyllableSelection.h"
#include "support/TextIds.h"

#include <QFontMetrics>

#include <cmath>

namespace orva::PanelPainters {

namespace {

// The panels' fill and text colours, kept as palette slot numbers because the surface's fill and
// text calls take slots rather than colours.
constexpr int kBackground = Palette::kButtonFace;
constexpr int kWorkspace = Palette::kAppWorkspace;
constexpr int kSelection = Palette::kHighlight;
constexpr int kSelectionText = Palette::kHighlightText;

// Each painter draws over the surface's whole rectangle.
QRect area(const DrawingSurface &surface)
{
    return surface.rect();
}

// A rectangle given by its edges, right and bottom exclusive.
QRect span(int left, int top, int right, int bottom)
{
    // QRect's two-point constructor takes inclusive corners, so one is taken off the right and
    // bottom edges. For example, span(0, 0, 10, 5) covers 10 by 5 pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Empty when the measurement at `i` has no syllable.
QString syllableName(const ORVA_Experiment &experiment, int i)
{
    const ORVA_Syllable *syllable = experiment.syllableOfMeasurement(i);
    return syllable ? syllable->name : QString();
}

// Passes both of drawText's flags as true; the status line is the one caller that passes false for
// the second.
void centred(DrawingSurface &surface, const QRect &rect, const QString &text)
{
    surface.drawText(rect, true, true, text);
}

} // namespace

// The chart's full scale in ms is the experiment's answer window, kept at 1 or more because the
// painters divide by it. It is 2000 when no experiment is loaded.
int scaleMaximum(const PanelState &state)
{
    return state.experiment ? std::max(1, state.experiment->answerWindow()) : 2000;
}

// Gridline and label spacing: 2000 gives 250, 4000 still gives 250, and 5000 gives 500.
int scaleStep(int maximum)
{
    return maximum > 4000 ? 500 : 250;
}

// The first label reads "0ms", middle ones are padded to three characters, and the maximum is
// written plain. The maximum only gets a label when it is a multiple of the step. For example,
// 1100 yields labels 0 to 1000 and none at 1100.
QList<std::pair<int, QString>> axisLabels(int maximum)
{
    QList<std::pair<int, QString>> labels;
    const int step = scaleStep(maximum);
    for (int v = 0; v <= maximum; v += step) {
        if (v == 0)
            labels.append({ v, QStringLiteral("0ms") });
        else if (v < maximum)
            labels.append({ v, QString::asprintf("%3d", v) });
        else
            labels.append({ v, QString::number(v) });
    }
    return labels;
}

// Labels sit on a scale 6 px shorter than the panel, with 3 px free at the top and bottom. Height
// 206, maximum 2000 and value 500 give ha 200 and y = top + 203 − 50 = top + 153. Each label is
// centred in a 20-px band around its y. The product is taken in qint64 so it cannot overflow.
void paintAxis(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kBackground, false, false, r);
    const int m = scaleMaximum(state);
    const int ha = r.height() - 6;
    const int base = r.top() + ha + 3;
    surface.setTextColor(Palette::kNearBlack);
    for (const auto &[v, label] : axisLabels(m)) {
        const int y = base - static_cast<int>(qint64(ha) * v / m);
        centred(surface, span(r.left(), y - 10, r.left() + r.width(), y + 10), label);
    }
}

// The selection colour covers the measurement bars plus 1 px. The rest of the strip, up to 3 px
// short of the right edge, gets the background colour. Every tenth measurement is marked by a 2-px
// background gap that reaches 1 px past the top and bottom. With barWidth 8 and 25 measurements,
// the colour ends at x0 + 201 and the gaps lie at x0 + 78 and x0 + 158.
void paintCountStrip(DrawingSurface &surface, const PanelState &state, int barWidth)
{
    const QRect r = area(surface);
    const int count = state.experiment ? state.experiment->sequence().count() : 0;
    const int x0 = r.left() + 2;
    const int used = x0 + count * barWidth + 1;
    surface.fillRect(kSelection, false, false, span(x0, r.top(), used, r.top() + r.height()));
    surface.fillRect(kBackground, false, false,
                     span(used, r.top(), x0 + r.width() - 5, r.top() + r.height()));
    for (int k = 10; k < count; k += 10) {
        const int x = x0 + k * barWidth;
        surface.fillRect(kBackground, false, false,
                         span(x - 2, r.top() - 1, x, r.top() + r.height() + 1));
    }
}

// Eleven text lines, ids 260 to 270, are drawn as one block centred in the panel. The block's
// width comes from the widest line, measured in a 100000-px wide box so that no line wraps. The
// first line is drawn in red.
void paintGuide(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kBackground, false, false, r);
    if (!state.strings)
        return;
    QStringList lines;
    for (int id = 260; id <= 270; ++id)
        lines.append(state.strings->text(id));
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, surface.measureWrapped(QRect(0, 0, 100000, 1), line).width());
    const int left = r.left() + (r.width() - widest) / 2;
    int y = r.top() + (r.height() - 11 * surface.textHeight()) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        surface.setTextColor(i == 0 ? Palette::red(1) : Palette::kNearBlack);
        surface.textOut(left, y, lines[i]);
        y += surface.textHeight();
    }
}

// Returns one rectangle per measurement, in sequence order, so an index into the list is a
// measurement index. Unanswered entries, those with reaction time 0, get an empty QRect. In guide
// mode the list is empty.
QList<QRect> paintChart(DrawingSurface &surface, const PanelState &state, int barWidth)
{
    QList<QRect> bars;
    if (state.guide) {
        paintGuide(surface, state);
        return bars;
    }
    const QRect r = area(surface);
    surface.fillRect(kWorkspace, false, false, r);
    const int m = scaleMaximum(state);
    const int step = scaleStep(m);
    const int h = r.height();
    // Gridlines are drawn at each step below the maximum, using the same h + 1 scaling as the
    // bars.
    for (int v = step; v < m; v += step) {
        const int y = r.top() + h - static_cast<int>(qint64(h + 1) * v / m);
        surface.horizontal(Palette::grey(0.8), 1, r.left(), r.right(), y);
    }
    if (!state.experiment)
        return bars;
    const ORVA_Experiment &experiment = *state.experiment;
    for (int i = 0; i < experiment.sequence().count(); ++i) {
        const Measurement &measurement = experiment.sequence().at(i);
        if (measurement.reactionTime == 0) {
            bars.append(QRect());
            continue;
        }
        // Reaction time as a share of the scale. Maximum 2000, h 199 and 500 ms give 50 px.
        // Anything under 3 px is drawn as 2 px, so very short times stay visible.
        int height = static_cast<int>(double(measurement.reactionTime) / m * (h + 1));
        if (height < 3)
            height = 2;
        // Bars are offset by half a bar width and are barWidth − barWidth/2 wide. With barWidth 8,
        // bar 2 spans 20 to 24 and leaves a 4-px gap to the next bar.
        const int left = barWidth / 2 + i * barWidth;
        const int right = left + barWidth - barWidth / 2;
        // Right answers are green, wrong and missing answers are red, and every other result stays
        // grey.
        int colour = Palette::grey(0.8);
        if (measurement.result == Right)
            colour = Palette::green(0.8);
        else if (measurement.result == Wrong || measurement.result == NoAnswer)
            colour = Palette::red(0.8);
        const QRect bar =
            span(r.left() + left, r.top() + h - height, r.left() + right, r.top() + h);
        surface.fillRect(colour, false, false, bar);
        bars.append(bar);
    }
    // The noise track is drawn over the bars only when it has levels. Its reversals are worked out
    // from the results in the same order as the bars.
    if (state.noiseTrack && !state.noiseTrack->levelsDb.isEmpty() && state.strings) {
        QList<int> results;
        for (const Measurement &measurement : experiment.sequence().measurements())
            results.append(measurement.result);
        NoiseTrackPainter::paintRunTrack(
            surface, r, barWidth, *state.noiseTrack,
            AdaptiveNoiseTrack::reversalsOf(*state.noiseTrack, results), *state.strings);
    }
    return bars;
}

// statistics[0] holds the totals and feeds the last column. Each later entry gets its own column.
// Nothing is drawn when the totals count 0, and with 9 or more statistics only the guide text is
// shown.
void paintEvaluation(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(Palette::kWhite, false, false, r);
    if (!state.experiment || !state.strings)
        return;
    const QList<ORVA_Statistic> &statistics = state.experiment->statistics();
    if (statistics.isEmpty() || statistics[0].count == 0)
        return;
    surface.setTextColor(Palette::kNearBlack);
    if (statistics.size() >= 9) {
        surface.textOut(r.left() + 10, r.top() + 10, state.strings->text(Text::kChartGuide));
        return;
    }
    const int th = surface.textHeight();
    const int cw = surface.averageCharWidth();
    const int rowStep = th + 4;
    // Rows are th + 4 apart and start a quarter of a text height below the top.
    const auto rowY = [&](int row) { return r.top() + th / 4 + row * rowStep; };
    const int labelX = r.left() + th / 2;
    const int labels[] = { 116, 117, 118, 124, 119 };
    int longest = 0;
    // Five row labels. The longest one sets the label column at six average characters wider than
    // itself.
    for (int row = 0; row < 5; ++row) {
        const QString label = state.strings->text(labels[row]);
        longest = std::max<int>(longest, label.size());
        surface.textOut(labelX, rowY(row), label);
    }
    // Rules sit under the first four rows; those under rows 0 and 3 are dark.
    for (int row = 0; row < 4; ++row) {
        const int slot = (row == 0 || row == 3) ? Palette::kNearBlack : Palette::grey(0.7);
        surface.horizontal(slot, 1, r.left(), r.right(), rowY(row) + th + 2);
    }
    const int labelColumn = cw * (longest + 6);
    const int entries = static_cast<int>(statistics.size());
    // The width is divided by all the entries, the totals included. Entry j starts at (j − 1)
    // columns, and the totals take the slot after the last entry. With 4 entries, columns lie at
    // 0, 1 and 2 widths and the totals line at 3.
    const int columnWidth = (r.width() - labelColumn - 8 * (th / 2)) / entries;
    const auto columnX = [&](int j) { return labelX + labelColumn + (j - 1) * columnWidth; };
    for (int j = 1; j < entries; ++j) {
        const ORVA_Statistic &s = statistics[j];
        const int x = columnX(j);
        surface.vertical(Palette::grey(0.7), 1, x - cw, r.top(), r.bottom());
        surface.textOut(x, rowY(0),
                        QStringLiteral("%1 (%2)").arg(s.name.value_or(QString())).arg(s.count));
        surface.textOut(x, rowY(1), QString::asprintf("%4dms", int(s.average)));
        surface.textOut(x, rowY(2), QString::asprintf("%3.0f%%", s.percentRight));
        surface.textOut(x, rowY(3), QString::asprintf("%3.0f%%", s.percentWrong));
        surface.textOut(x, rowY(4), QString::asprintf("%3.0f%%", s.percentNone));
    }
    const ORVA_Statistic &total = statistics[0];
    const int lineX = columnX(entries);
    surface.vertical(Palette::kNearBlack, 1, lineX, r.top(), r.bottom());
    const int x = lineX + th / 2;
    surface.textOut(
        x, rowY(0),
        QStringLiteral("%1 (%2)").arg(state.strings->text(Text::kAverage)).arg(total.count));
    // The number after the average is the count of answered items, the total minus those with no
    // answer.
    surface.textOut(x, rowY(1),
                    QString::asprintf("%4dms (%d)", int(total.average), total.count - total.none));
    surface.textOut(x, rowY(2), QString::asprintf("%3.0f%% (%d)", total.percentRight, total.right));
    surface.textOut(x, rowY(3), QString::asprintf("%3.0f%% (%d)", total.percentWrong, total.wrong));
    surface.textOut(x, rowY(4), QString::asprintf("%.0f%% (%d)", total.percentNone, total.none));
}

void paintCurrentSyllables(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(Palette::kWhite, false, false, r);
    // Drawn only during an active training run.
    if (!state.experiment || !isRunActive(state.programState) || !state.experiment->isTraining())
        return;
    const ORVA_Experiment &experiment = *state.experiment;
    const int count = experiment.sequence().count();
    const int n = std::max(1, state.paintOrder.groupSize);
    if (count == 0)
        return;
    const QFont previous = surface.setFont(&state.largeFont);
    // A negative current index is counted as 0. The shown group is the n-sized block holding the
    // position: with n 4 and position 6, items 4 to 7 are drawn, ending early at the sequence's
    // end. Each item goes in the cell paintOrder gives it, or in cell 0 when none is given.
    const int position = std::max(0, experiment.sequence().currentIndex());
    const int cell = r.width() / n;
    const int first = position / n * n;
    for (int i = first; i < std::min(first + n, count); ++i) {
        const int column = state.paintOrder.columns.value(i, 0);
        const QRect rect(r.left() + column * cell, r.top(), cell, r.height());
        if (state.highlight && i == experiment.sequence().currentIndex()) {
            surface.fillRect(Palette::red(0.2), false, false, rect);
            surface.setTextColor(Palette::kWhite);
        } else {
            surface.setTextColor(Palette::kNearBlack);
        }
        centred(surface, rect, syllableName(experiment, i));
    }
    // The large font is restored so later painters on the same surface keep their font.
    surface.setFont(&previous);
}

void paintCurrentSyllable(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    const bool judging = isAwaitingAnswer(state.programState);
    // Shown while an answer is awaited; in test mode always, otherwise only when highlighting is
    // on.
    const bool shown =
        state.experiment && judging && (state.experiment->isTestMode() || state.highlight);
    if (!shown) {
        surface.fillRect(kBackground, false, false, r);
        return;
    }
    surface.fillRect(Palette::red(0.2), false, false, r);
    const QFont previous = surface.setFont(&state.largeFont);
    surface.setTextColor(Palette::kWhite);
    centred(surface, r,
            syllableName(*state.experiment, state.experiment->sequence().currentIndex()));
    surface.setFont(&previous);
}

void paintRemainingSyllables(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kBackground, false, false, r);
    // Shown while syllables are played, not once the last one's answer is in.
    const ProgramState s = state.programState;
    if (!state.experiment || !isRunActive(s) || s == ProgramState::StopExp)
        return;
    // The current syllable is excluded except in Delay. With 20 items and index 5, this shows 14,
    // or 15 in Delay.
    int remaining =
        state.experiment->sequence().count() - state.experiment->sequence().currentIndex();
    if (s != ProgramState::Delay)
        remaining -= 1;
    surface.setTextColor(Palette::kNearBlack);
    centred(surface, r, QString::number(remaining));
}

void paintReactionTime(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kBackground, false, false, r);
    const ProgramState s = state.programState;
    // Shown only in WaitForKey, and only when a current measurement exists.
    if (!state.experiment || s != ProgramState::WaitForKey)
        return;
    const Measurement *current = state.experiment->sequence().current();
    if (!current)
        return;
    surface.setTextColor(Palette::kNearBlack);
    centred(surface, r, QStringLiteral("%1ms").arg(current->reactionTime));
}

QString statusText(const PanelState &state)
{
    if (state.experiment) {
        const ORVA_Experiment &experiment = *state.experiment;
        const ORVA_Proband &client = experiment.client();
        const bool judging = isAwaitingAnswer(state.programState);
        // For a training run with a shuffled syllable list and no display mode, the status shows
        // the list's text in quotes while an answer is awaited. In that case the recording note is
        // left out.
        if (experiment.isTraining() && !client.displayMode()
            && isSelection(client.syllableSelection(), SyllableSelection::ShuffledList)
            && judging) {
            const SyllableList *list = experiment.material().runList(Training, experiment.client());
            return QStringLiteral("%1: \"%2\"")
                .arg(state.modeName, list ? list->displayText() : QString());
        }
    }
    const QString text = QStringLiteral("%1 %2").arg(state.modeName, state.stateText);
    // The recording note is appended only when recording and when strings are available.
    if (!state.recording || !state.strings)
        return text;
    return QStringLiteral("%1 · %2").arg(text,
                                         state.strings->text(QStringLiteral("review.recording")));
}

void paintStatusLine(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kBackground, false, false, r);
    const QFont previous = surface.setFont(&state.mediumFont);
    surface.setTextColor(Palette::kNearBlack);
    surface.drawText(r, true, false, statusText(state));
    surface.setFont(&previous);
}

QString trainingSettingsText(const PanelState &state)
{
    if (!state.experiment || !state.strings)
        return QString();
    const ORVA_Experiment &experiment = *state.experiment;
    // Empty during an active test-mode run. Otherwise it is shown even with no run going.
    if (experiment.isTestMode() && isRunActive(state.programState))
        return QString();
    const StringTable &s = *state.strings;
    const ORVA_Proband &client = experiment.client();
    // Only the first word of the time-shift text is used as its label.
    const QString shiftWord = s.text(Text::kTimeShift).section(QLatin1Char(' '), 0, 0);
    // The first arg() call fills %1 to %9. QString::arg then fills the lowest remaining
    // placeholders, so the second call fills %10 and %11.
    return QStringLiteral("%1: (%2)   %3: %4,   %5: %6ms,   %7: %8db,   %9: %10, %11")
        .arg(s.text(Text::kTrainingTitle), experiment.material().languageCode(),
             s.text(Text::kSyllableCount),
             QString::asprintf(
                 "%2d",
                 TrainingSettings::runLength(client, experiment.material().trainSyllableList(),
                                             experiment.expLanguage())),
             shiftWord, QString::asprintf("%4d", client.timeShift()), s.text(Text::kNoiseLevel),
             QString::number(client.noiseLevel()), s.text(Text::kSyllableChoice))
        .arg(isSelection(client.syllableSelection(), SyllableSelection::RandomFromAll)
                 ? s.text(Text::kRandomChoice)
                 : s.text(Text::kStandardChoice),
             client.repeat() ? s.text(Text::kRepeat) : s.text(Text::kNoRepeat));
}

void paintTrainingSettings(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kBackground, false, false, r);
    surface.setTextColor(Palette::kNearBlack);
    centred(surface, r, trainingSettingsText(state));
}

void paintAnswerTimeBar(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    const ProgramState s = state.programState;
    if (!isRunActive(s) || s == ProgramState::Delay) {
        surface.fillRect(kWorkspace, false, false, r);
        return;
    }
    // The bar fills from the bottom in proportion to the elapsed share of the scale, capped at the
    // panel height. Elapsed 500 of 2000 with height 100 fills 25 px and reads "25%". The
    // percentage text itself is not capped.
    const double f = double(state.elapsedMs) / scaleMaximum(state);
    const int filled = std::clamp(static_cast<int>(r.height() * f), 0, r.height());
    surface.fillRect(kWorkspace, false, false,
                     span(r.left(), r.top(), r.left() + r.width(), r.top() + r.height() - filled));
    surface.fillRect(
        kSelection, false, false,
        span(r.left(), r.top() + r.height() - filled, r.left() + r.width(), r.top() + r.height()));
    surface.setTextColor(kSelectionText);
    centred(surface, r, QString::asprintf("%.0f%%", 100 * f));
}

MeterHeights meterHeights(int panelHeight, double peak, int thresholdDb)
{
    const int h = panelHeight;
    MeterHeights m {};
    // The panel spans 90 dB, with full scale (peak 32767) at the top. With h = 90, a peak of
    // 3276.7 (−20 dB) lands at 70, and the yellow mark (−6 dB, cut to −6) lands at 84. A peak of 0
    // gives 0, and very quiet input can give a negative level.
    m.level = peak > 0 ? h + static_cast<int>(20 * std::log10(peak / 32767.0) / 90 * h) : 0;
    m.green = h + static_cast<int>(20 * std::log10(0.1) / 90 * h);
    m.yellow = h + static_cast<int>(20 * std::log10(0.5) / 90 * h);
    // The threshold in dB is placed on the same 90 dB scale. A value of −30 with h = 90 gives 60.
    m.threshold = h + static_cast<int>(double(h) * thresholdDb / 90);
    return m;
}

void paintLevelMeter(DrawingSurface &surface, const PanelState &state)
{
    const QRect r = area(surface);
    surface.fillRect(kWorkspace, false, false, r);
    const int h = r.height();
    const MeterHeights m = meterHeights(h, state.inputPeak, state.thresholdDb);
    // Heights count up from the bottom, hence the h − value rows. Empty or inverted ranges are
    // skipped, so a level of zero or below draws no bar.
    const auto band = [&](int slot, int from, int to) {
        if (to > from)
            surface.fillRect(slot, false, false,
                             span(r.left(), r.top() + from, r.left() + r.width(), r.top() + to));
    };
    const int level = std::min(m.level, h);
    // The level sets how many bands appear: green alone up to the green mark, then green plus
    // yellow, then all three colours once it passes the yellow mark.
    if (m.green >= level) {
        band(Palette::green(0.3), h - level, h);
    } else if (m.yellow < level) {
        band(Palette::green(0.3), h - m.green, h);
        band(Palette::yellow(0.3), h - m.yellow, h - m.green);
        band(Palette::red(0.3), h - level, h - m.yellow);
    } else {
        band(Palette::green(0.3), h - m.green, h);
        band(Palette::yellow(0.3), h - level, h - m.green);
    }
    // The threshold is a 4-px blue band centred on its height.
    band(Palette::blue(0.3), h - m.threshold - 2, h - m.threshold + 2);
}

QString resultToolTipText(const ORVA_Experiment &experiment, const StringTable &strings, int i)
{
    // An index outside the sequence gives an empty tip. Results other than right, wrong or no
    // answer leave the verdict empty.
    if (i < 0 || i >= experiment.sequence().count())
        return QString();
    const Measurement &measurement = experiment.sequence().at(i);
    QString verdict;
    if (measurement.result == Right)
        verdict = strings.text(Text::kRightShort);
    else if (measurement.result == Wrong)
        verdict = strings.text(Text::kWrongShort);
    else if (measurement.result == NoAnswer)
        verdict = strings.text(Text::kNoAnswerShort);
    return QString::asprintf("[%2d] ", i + 1) + syllableName(experiment, i)
        + QString::asprintf(" %4dms ", measurement.reactionTime) + verdict;
}

// The experiment must be set and `i` must lie in the sequence. This uses the same geometry as
// paintChart's bars, but the height is clamped between 2 and the chart height.
QRect barRect(const PanelState &state, const QRect &chart, int barWidth, int i)
{
    const Measurement &m = state.experiment->sequence().at(i);
    const int h = chart.height();
    const int height =
        std::clamp(static_cast<int>(double(m.reactionTime) / scaleMaximum(state) * (h + 1)), 2, h);
    const int left = barWidth / 2 + i * barWidth;
    return QRect(chart.left() + left, chart.top() + h - height, barWidth - barWidth / 2, height);
}

} // namespace orva::PanelPainters
