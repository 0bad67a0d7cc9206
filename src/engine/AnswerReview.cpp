// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AnswerReview.h"

#include <algorithm>
#include <cmath>

namespace orva {

// m_original starts as a copy of the measurements as given, and the loop below sets back each
// presentation that the log already corrected. A window below 1 ms is held at 1.
AnswerReview::AnswerReview(std::vector<Measurement> measurements,
                           AnswerSet set,
                           int answerWindowMs,
                           QString who,
                           std::function<QDateTime()> now)
    : m_measurements(std::move(measurements))
    , m_original(m_measurements)
    , m_set(std::move(set))
    , m_answerWindowMs(std::max(1, answerWindowMs))
    , m_who(std::move(who))
    , m_now(std::move(now))
{
    // A run reviewed before holds corrected values: the voice key's own are the first ones its
    // log replaced.
    std::vector<bool> seen(m_original.size(), false);
    for (const MarkCorrection &correction : m_set.corrections) {
        // The log runs earliest first, so the first "Messung" row of a presentation holds the
        // voice key's value, and later rows are skipped through seen. A presentation of 0 or less
        // wraps to a huge index and is skipped. Rows whose old value is not a number or is out of
        // range are skipped as well.
        const size_t k = size_t(correction.presentation - 1);
        if (k >= m_original.size() || seen[k] || !correction.field.startsWith(u"Messung"))
            continue;
        bool number = false;
        const int value = correction.oldValue.toInt(&number);
        const std::optional<Measurement> original = decoded(value, m_answerWindowMs);
        if (!number || !original)
            continue;
        seen[k] = true;
        m_original[k].result = original->result;
        m_original[k].reactionTime = original->reactionTime;
    }
    setCurrent(0);
}

// Example with a 1500 ms window: 420 is right at 420 ms and -380 is wrong at 380 ms. 1500 or more,
// and exactly -1500, are no answer at 1500 ms. -1600 or lower is rejected.
std::optional<Measurement> AnswerReview::decoded(int value, int answerWindowMs)
{
    Measurement measurement;
    if (value >= answerWindowMs || value == -answerWindowMs) {
        measurement.result = NoAnswer;
        measurement.reactionTime = answerWindowMs;
    } else if (value >= 0) {
        measurement.result = Right;
        measurement.reactionTime = value;
    } else if (value > -answerWindowMs) {
        measurement.result = Wrong;
        measurement.reactionTime = -value;
    } else {
        return std::nullopt;
    }
    return measurement;
}

int AnswerReview::encoded(const Measurement &measurement, int answerWindowMs)
{
    // This is the inverse of decoded(). A no-answer's own time is not stored, and any other
    // result, Unjudged among them, encodes as 0.
    switch (measurement.result) {
    case Right:
        return measurement.reactionTime;
    case Wrong:
        return -measurement.reactionTime;
    case NoAnswer:
        return -answerWindowMs;
    default:
        return 0;
    }
}

void AnswerReview::setCurrent(int index)
{
    // Without answers, m_current stays 0 and the mark is not touched.
    if (m_set.answers.empty())
        return;
    m_current = std::clamp(index, 0, count() - 1);
    const StoredAnswer &answer = m_set.answers[size_t(m_current)];
    const Measurement *measurement = measurementOf(size_t(m_current));
    // A judged answer's mark follows its reaction time through sampleOf(). Otherwise the mark
    // falls back to the acoustic onset, then the voice key, then the syllable start.
    if (measurement && measurement->result != NoAnswer && measurement->result != Unjudged)
        m_mark = sampleOf(measurement->reactionTime);
    else
        m_mark = answer.marks.acousticOnset.value_or(
            answer.marks.voiceKey.value_or(answer.marks.syllableStart));
    // setMark() clamps the mark into the recording; with no samples it leaves m_mark as computed.
    setMark(m_mark);
}

const StoredAnswer *AnswerReview::currentAnswer() const
{
    return m_set.answers.empty() ? nullptr : &m_set.answers[size_t(m_current)];
}

std::optional<Measurement> AnswerReview::currentMeasurement() const
{
    const Measurement *measurement = measurementOf(size_t(m_current));
    return measurement ? std::optional(*measurement) : std::nullopt;
}

// Answers need not cover every presentation, so an answer's measurement is found by its
// presentation number (from 1), not by its index. The result is null when that number lies outside
// the run.
const Measurement *AnswerReview::measurementOf(size_t index) const
{
    if (index >= m_set.answers.size())
        return nullptr;
    const size_t k = size_t(m_set.answers[index].marks.presentation - 1);
    return k < m_measurements.size() ? &m_measurements[k] : nullptr;
}

Measurement *AnswerReview::measurementOf(size_t index)
{
    // Shares the lookup of the const overload.
    return const_cast<Measurement *>(std::as_const(*this).measurementOf(index));
}

void AnswerReview::moveMarkMs(int ms)
{
    const StoredAnswer *answer = currentAnswer();
    // Example at 44100 Hz: 10 ms moves the mark by 441 samples. The product is taken in 64 bits.
    if (answer)
        setMark(m_mark + qint64(ms) * answer->sampleRate / 1000);
}

void AnswerReview::setMark(qint64 sample)
{
    const StoredAnswer *answer = currentAnswer();
    if (!answer || answer->samples.empty())
        return;
    m_mark = std::clamp<qint64>(sample, 0, qint64(answer->samples.size()) - 1);
}

// Example at 44100 Hz: an original reaction time of 500 ms, with the trigger at sample 30000 and
// the mark at 30441, gives 510 ms. Without a trigger or a judged original, a mark 22050 samples
// after the syllable start gives 500 ms.
int AnswerReview::reactionTimeAt(qint64 sample) const
{
    const StoredAnswer *answer = currentAnswer();
    if (!answer)
        return 0;
    const double msPerSample = 1000.0 / answer->sampleRate;
    const size_t k = size_t(answer->marks.presentation - 1);
    const std::optional<qint64> trigger = answer->marks.voiceKey;
    double ms = 0;
    if (trigger && k < m_original.size() && m_original[k].result != NoAnswer
        && m_original[k].result != Unjudged)
        ms = m_original[k].reactionTime + double(sample - *trigger) * msPerSample;
    else
        ms = double(sample - answer->marks.syllableStart) * msPerSample;
    // 0 would read back as a measurement never reached; the window's end as no answer.
    return std::clamp(int(std::lround(ms)), 1, std::max(1, m_answerWindowMs - 1));
}

qint64 AnswerReview::sampleOf(int reactionTimeMs) const
{
    const StoredAnswer *answer = currentAnswer();
    if (!answer)
        return 0;
    // This is the inverse of reactionTimeAt(): 510 ms in the example there lands on sample 30441.
    const size_t k = size_t(answer->marks.presentation - 1);
    const std::optional<qint64> trigger = answer->marks.voiceKey;
    const double samplesPerMs = answer->sampleRate / 1000.0;
    if (trigger && k < m_original.size() && m_original[k].result != NoAnswer
        && m_original[k].result != Unjudged)
        return *trigger
            + std::llround((reactionTimeMs - m_original[k].reactionTime) * samplesPerMs);
    return answer->marks.syllableStart + std::llround(reactionTimeMs * samplesPerMs);
}

bool AnswerReview::takeMark()
{
    return takeOnset(size_t(m_current), m_mark);
}

bool AnswerReview::takeOnset(size_t index, qint64 sample)
{
    // No-answer and unjudged measurements have no onset to move.
    const Measurement *measurement = measurementOf(index);
    if (!measurement || measurement->result == NoAnswer || measurement->result == Unjudged)
        return false;
    const int saved = m_current;
    m_current = int(index); // reactionTimeAt() reads the current answer
    Measurement changed = *measurement;
    changed.reactionTime = reactionTimeAt(sample);
    m_current = saved;
    return change(index, changed, QStringLiteral("onset"));
}

bool AnswerReview::takeAcousticOnset()
{
    const StoredAnswer *answer = currentAnswer();
    if (!answer || !answer->marks.acousticOnset)
        return false;
    // The mark moves to the onset as well, so the view shows what was taken.
    m_mark = *answer->marks.acousticOnset;
    return takeMark();
}

bool AnswerReview::takeVoiceKey()
{
    const size_t index = size_t(m_current);
    const Measurement *measurement = measurementOf(index);
    if (!measurement)
        return false;
    // measurementOf() found this presentation within m_measurements, and m_original has the same
    // size, so k is in range. The verdict is kept; only the time goes back to the voice key's.
    const size_t k = size_t(m_set.answers[index].marks.presentation - 1);
    Measurement changed = *measurement;
    changed.reactionTime = m_original[k].reactionTime;
    // For a no-answer, the mark stays where it was.
    if (changed.result != NoAnswer)
        m_mark = sampleOf(changed.reactionTime);
    return change(index, changed, QStringLiteral("voice key"));
}

int AnswerReview::takeAcousticOnsetForAll()
{
    const int saved = m_current;
    int changed = 0;
    // m_current is set directly because the take methods act on the current answer. setCurrent()
    // afterwards restores the saved answer and puts its mark back from its reaction time.
    for (int i = 0; i < count(); ++i) {
        m_current = i;
        changed += takeAcousticOnset() ? 1 : 0;
    }
    setCurrent(saved);
    return changed;
}

int AnswerReview::takeVoiceKeyForAll()
{
    const int saved = m_current;
    int changed = 0;
    for (int i = 0; i < count(); ++i) {
        m_current = i;
        changed += takeVoiceKey() ? 1 : 0;
    }
    setCurrent(saved);
    return changed;
}

bool AnswerReview::setVerdict(MeasurementResult result)
{
    const size_t index = size_t(m_current);
    const Measurement *measurement = measurementOf(index);
    if (!measurement || result == Unjudged)
        return false;
    Measurement changed = *measurement;
    changed.result = result;
    // Between right and wrong the time is kept; a no-answer takes the whole window.
    if (result == NoAnswer)
        changed.reactionTime = m_answerWindowMs;
    else if (measurement->result == NoAnswer)
        changed.reactionTime = reactionTimeAt(m_mark); // an answer after all: where the mark is
    return change(index, changed, QStringLiteral("verdict"));
}

AnswerReview::KeyOutcome AnswerReview::handleKey(int key, bool shift)
{
    const auto changedIf = [](bool changed) {
        return changed ? KeyOutcome::Changed : KeyOutcome::Ignored;
    };
    // Navigation, mark moves and Enter report Changed even when nothing moved or takeMark()
    // refused. The other keys report what their action did.
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        setCurrent(m_current - 1);
        return KeyOutcome::Changed;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        setCurrent(m_current + 1);
        return KeyOutcome::Changed;
    case Qt::Key_Left:
        moveMarkMs(shift ? -10 : -1);
        return KeyOutcome::Changed;
    case Qt::Key_Right:
        moveMarkMs(shift ? 10 : 1);
        return KeyOutcome::Changed;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeMark();
        return KeyOutcome::Changed;
    case Qt::Key_A:
        return changedIf(shift ? takeAcousticOnsetForAll() > 0 : takeAcousticOnset());
    case Qt::Key_V:
        return changedIf(shift ? takeVoiceKeyForAll() > 0 : takeVoiceKey());
    case Qt::Key_1:
        return changedIf(setVerdict(Right));
    case Qt::Key_2:
        return changedIf(setVerdict(Wrong));
    case Qt::Key_3:
        return changedIf(setVerdict(NoAnswer));
    case Qt::Key_Space:
        return KeyOutcome::PlayFromMark;
    case Qt::Key_P:
        return KeyOutcome::PlayAnswer;
    case Qt::Key_Escape:
        return KeyOutcome::Close;
    case Qt::Key_F1:
        return KeyOutcome::Help;
    default:
        return KeyOutcome::Ignored;
    }
}

bool AnswerReview::change(size_t index, const Measurement &changed, const QString &why)
{
    Measurement *measurement = measurementOf(index);
    // An identical measurement logs nothing and returns false, which keeps it out of the for-all
    // counts.
    if (!measurement || *measurement == changed)
        return false;
    MarkCorrection correction;
    correction.presentation = m_set.answers[index].marks.presentation;
    correction.field = QStringLiteral("Messung");
    correction.oldValue = QString::number(encoded(*measurement, m_answerWindowMs));
    correction.newValue = QString::number(encoded(changed, m_answerWindowMs));
    // Different measurements can encode alike: two no-answers with different times both give
    // -window. In that case the field names the action. It still starts with "Messung", so the
    // constructor reads such rows too.
    if (correction.oldValue == correction.newValue)
        correction.field = QStringLiteral("Messung (%1)").arg(why);
    correction.who = m_who;
    // Stamped through the injected clock and converted to UTC.
    correction.when = m_now().toUTC();
    m_set.corrections.push_back(correction);
    *measurement = changed;
    ++m_changes;
    return true;
}

} // namespace orva
