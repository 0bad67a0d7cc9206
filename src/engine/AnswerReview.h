// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Measurement.h"
#include "records/AnswerRecordings.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orva {

/// The operator's review of a run's recorded answers, one presentation at a time: an onset mark
/// to move (by keys or the mouse), the acoustic onset or the voice key to take for one answer or
/// all, the verdict to change. Only what is taken changes a measurement; every change is logged
/// with who made it, when, the old and the new value, and the voice key's original value stays
/// in the marks. The caller applies measurements() and set() to its run when the operator keeps
/// the review, and saves them with the run. UI thread; no window of its own.
///
/// A taken onset moves the reaction time by its distance from the voice key's trigger, so that
/// the delays the voice key's time already allows for stay allowed for; without a trigger the
/// reaction time is the onset's distance from the syllable start.
class AnswerReview
{
public:
    /// `measurements`: the run's, by presentation (1 is the first); `answerWindowMs`: the run's
    /// answer window, which bounds a reaction time; `who`: the operator for the log; `now`
    /// stamps the log's rows (the date and time, UTC).
    AnswerReview(std::vector<Measurement> measurements,
                 AnswerSet set,
                 int answerWindowMs,
                 QString who,
                 std::function<QDateTime()> now);

    /// The presentations with a recording, in order.
    int count() const { return int(m_set.answers.size()); }
    int current() const { return m_current; }
    /// Goes to answer `index` (0 … count() − 1, clamped); the onset mark starts where the
    /// answer's reaction time puts it.
    void setCurrent(int index);
    const StoredAnswer *currentAnswer() const;
    /// The measurement of the current answer; nothing when its presentation has none.
    std::optional<Measurement> currentMeasurement() const;

    /// The mark the operator moves, as a sample index into the current recording.
    qint64 onsetMark() const { return m_mark; }
    /// Moves the mark by `ms` (negative: earlier), within the recording.
    void moveMarkMs(int ms);
    /// Puts the mark at `sample` (a click on the waveform), within the recording.
    void setMark(qint64 sample);
    /// Makes the mark the current answer's onset: its reaction time follows. False when the
    /// answer has no measurement or its verdict is "no answer".
    bool takeMark();
    /// Takes the acoustic onset (false when it is undecided) or the voice key's original value.
    bool takeAcousticOnset();
    bool takeVoiceKey();
    /// The same for every answer; returns how many measurements changed.
    int takeAcousticOnsetForAll();
    int takeVoiceKeyForAll();
    /// Sets the current answer's verdict; a "no answer" takes the answer window as its time.
    bool setVerdict(MeasurementResult result);

    /// The reaction time the mark gives, in ms.
    int reactionTimeAt(qint64 sample) const;
    /// The sample a reaction time falls on in the current recording.
    qint64 sampleOf(int reactionTimeMs) const;

    const std::vector<Measurement> &measurements() const { return m_measurements; }
    /// The recorded answers with the log of every correction, the earlier ones first.
    const AnswerSet &set() const { return m_set; }
    bool hasChanges() const { return m_changes > 0; }

    /// What a key asks of the window beyond what the review did itself.
    enum class KeyOutcome {
        Ignored, ///< not a key of the review
        Changed, ///< the review changed: redraw
        PlayFromMark,
        PlayAnswer,
        Close,
        Help,
    };
    /// The review's keys: Up/Down and PgUp/PgDn between answers, Left/Right move the mark by
    /// 1 ms (with Shift 10 ms), Enter takes the mark, A the acoustic onset (with Shift for all),
    /// V the voice key (with Shift for all), 1/2/3 the verdict right/wrong/no answer, Space plays
    /// from the mark, P the whole answer, Esc closes, F1 asks for help. `key` is a Qt::Key.
    KeyOutcome handleKey(int key, bool shift);

    /// A measurement as the run file stores it ("Messung"), and back (nothing for a value the
    /// run file would reject).
    static int encoded(const Measurement &measurement, int answerWindowMs);
    static std::optional<Measurement> decoded(int value, int answerWindowMs);

private:
    bool takeOnset(size_t index, qint64 sample);
    bool change(size_t index, const Measurement &changed, const QString &why);
    Measurement *measurementOf(size_t index);
    const Measurement *measurementOf(size_t index) const;

    std::vector<Measurement> m_measurements;
    /// The voice key's measurements: the run's, or the first old value a correction logged.
    std::vector<Measurement> m_original;
    AnswerSet m_set;
    const int m_answerWindowMs;
    const QString m_who;
    const std::function<QDateTime()> m_now;
    int m_current = 0;
    qint64 m_mark = 0;
    int m_changes = 0;
};

} // namespace orva
