// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/Spectrogram.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace orva {

class AnswerReview;

/// The current answer of a review drawn as its waveform over its spectrogram, with a line for
/// the syllable start, the voice key, the acoustic onset and the mark; a click or a drag puts
/// the mark. UI thread.
class AnswerWaveView final : public QWidget
{
    Q_OBJECT

public:
    explicit AnswerWaveView(AnswerReview &review, QWidget *parent = nullptr);

    /// The answer changed: its spectrogram is computed again.
    void answerChanged();
    /// The sample under x (widget coordinates) and back.
    qint64 sampleAt(int x) const;
    int xOf(qint64 sample) const;

signals:
    void markMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    AnswerReview &m_review;
    QImage m_spectrogram;
    int m_shownAnswer = -1;
};

} // namespace orva
