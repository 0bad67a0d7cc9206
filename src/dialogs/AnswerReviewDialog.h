// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/AnswerReview.h"

#include <QDialog>

#include <functional>

class QLabel;

namespace orva {

class StringTable;
class AnswerWaveView;

/// "Antworten prüfen": one recorded answer at a time, its waveform and spectrogram with the marks
/// of the syllable start, the voice key, the acoustic onset and the onset the operator moves. The
/// review decides what keys and clicks mean; this window shows it and passes playing and help on.
/// UI thread.
class AnswerReviewDialog final : public QDialog
{
    Q_OBJECT

public:
    /// Plays `answer` from sample `from` through the program's output.
    using Player = std::function<void(const StoredAnswer &answer, qint64 from)>;

    /// `review` must outlive the dialog; `help` opens the review's help page.
    AnswerReviewDialog(AnswerReview &review,
                       const StringTable &strings,
                       Player player,
                       std::function<void()> help,
                       QWidget *parent = nullptr);

    /// Shows the review's current state again.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void handle(AnswerReview::KeyOutcome outcome);
    QString text(const char *key) const;
    QString milliseconds(std::optional<qint64> sample) const;

    AnswerReview &m_review;
    const StringTable &m_strings;
    Player m_player;
    std::function<void()> m_help;
    QLabel *m_heading = nullptr;
    QLabel *m_marks = nullptr;
    AnswerWaveView *m_view = nullptr;
};

} // namespace orva
