// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AnswerWaveView.h"

#include "engine/AnswerReview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orva {

namespace {

// The level range that is mapped to grey. Levels above 0 dB or below -90 dB are clamped to these
// ends.
constexpr float kTopDb = 0;
constexpr float kBottomDb = -90;
constexpr double kTopHz = 8000;

// A spectrogram as an image: time to the right, frequency up to kTopHz upwards, dark for loud.
QImage spectrogramImage(const SpectrogramFrames &frames)
{
    // Only the bins up to kTopHz are kept. With 31.25 Hz per bin that gives 8000 / 31.25 + 1 = 257
    // rows, or fewer if the spectrogram has fewer bins. The std::max keeps the divisor at 1 or
    // more.
    const int bins = std::min(frames.binCount, int(kTopHz / std::max(1.0, frames.hzPerBin)) + 1);
    if (frames.frameCount <= 0 || bins <= 0)
        return {};
    // The image has one column per frame and one row per kept bin.
    QImage image(int(frames.frameCount), bins, QImage::Format_Grayscale8);
    for (qint64 f = 0; f < frames.frameCount; ++f) {
        for (int b = 0; b < bins; ++b) {
            const float level = std::clamp(frames.level(f, b), kBottomDb, kTopDb);
            // 0 dB gives grey 0 (black), -45 dB gives 127 and -90 dB gives 255 (white).
            const int grey = int(255 * (kTopDb - level) / (kTopDb - kBottomDb));
            // The row is flipped so that bin 0, the lowest frequency, lands on the bottom row.
            image.scanLine(bins - 1 - b)[f] = uchar(grey);
        }
    }
    return image;
}

} // namespace

AnswerWaveView::AnswerWaveView(AnswerReview &review, QWidget *parent)
    : QWidget(parent)
    , m_review(review)
{
    setMinimumSize(640, 320);
    setFocusPolicy(Qt::NoFocus); // the dialog takes every key
    setCursor(Qt::CrossCursor);
}

void AnswerWaveView::answerChanged()
{
    const StoredAnswer *answer = m_review.currentAnswer();
    // The spectrogram is computed again only when the review's current index differs from the one
    // last shown. Calls that only move the mark reuse the image. The field starts at -1.
    if (m_shownAnswer != m_review.current()) {
        m_shownAnswer = m_review.current();
        m_spectrogram = answer
            ? spectrogramImage(Spectrogram().compute(answer->samples, answer->sampleRate))
            : QImage();
    }
    // The view repaints on every call, because the marks may have moved even when the answer did
    // not.
    update();
}

// Maps x proportionally over the whole recording. With 32000 samples in 640 pixels, x = 320 gives
// sample 16000. Without an answer, or when the width is 1 pixel or less, it gives 0.
qint64 AnswerWaveView::sampleAt(int x) const
{
    const StoredAnswer *answer = m_review.currentAnswer();
    if (!answer || width() <= 1)
        return 0;
    return qint64(double(x) * double(answer->samples.size()) / double(width()));
}

int AnswerWaveView::xOf(qint64 sample) const
{
    const StoredAnswer *answer = m_review.currentAnswer();
    if (!answer || answer->samples.empty())
        return 0;
    // The inverse of sampleAt. It truncates, so samples that fall within one pixel share an x.
    return int(double(sample) * double(width()) / double(answer->samples.size()));
}

void AnswerWaveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const StoredAnswer *answer = m_review.currentAnswer();
    if (!answer || answer->samples.empty())
        return;
    // The top two fifths hold the waveform. The spectrogram fills the rest of the height.
    const int waveHeight = height() * 2 / 5;
    const QRect spectrum(0, waveHeight, width(), height() - waveHeight);
    if (!m_spectrogram.isNull()) {
        const Spectrogram spectrogram;
        // Each frame stands at the centre of its window; the frames cover the recording up to
        // its last whole window.
        const qint64 centre = spectrogram.window() / 2;
        const int left = xOf(centre);
        // The image ends at the centre of its last frame's window. That point is the frame count
        // times the hop, plus half a window, so the image lines up with the waveform above it.
        const int right = xOf(qint64(m_spectrogram.width()) * spectrogram.hop() + centre);
        painter.drawImage(QRect(left, spectrum.top(), right - left, spectrum.height()),
                          m_spectrogram);
    }
    // The waveform: each column's lowest and highest sample.
    painter.setPen(QColor(40, 40, 40));
    // Samples are 16-bit, so ±32768 spans half the band. With middle 64, a sample of 16384 is
    // drawn at y = 64 - 32 = 32.
    const int middle = waveHeight / 2;
    const qint64 count = qint64(answer->samples.size());
    for (int x = 0; x < width(); ++x) {
        const qint64 from = sampleAt(x);
        // Each column spans at least one sample, even when the widget is wider than the recording,
        // and never reaches past the last sample.
        const qint64 to = std::max(from + 1, std::min(count, sampleAt(x + 1)));
        const auto [low, high] =
            std::minmax_element(answer->samples.begin() + from, answer->samples.begin() + to);
        painter.drawLine(x, middle - *high * middle / 32768, x, middle - *low * middle / 32768);
    }
    // Each mark is a full-height line at its sample. The review's movable onset mark is drawn two
    // pixels wide so it stands out from the stored marks.
    const auto mark = [&](std::optional<qint64> sample, const QColor &color, int width) {
        if (!sample)
            return;
        painter.setPen(QPen(color, width));
        painter.drawLine(xOf(*sample), 0, xOf(*sample), height());
    };
    mark(answer->marks.syllableStart, QColor(30, 90, 200), 1);
    mark(answer->marks.voiceKey, QColor(200, 30, 30), 1);
    mark(answer->marks.acousticOnset, QColor(20, 150, 40), 1);
    mark(m_review.onsetMark(), QColor(230, 140, 0), 2);
}

void AnswerWaveView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A left press puts the mark at the sample under the cursor. markMoved lets the dialog rewrite
    // its marks line.
    m_review.setMark(sampleAt(int(event->position().x())));
    emit markMoved();
}

void AnswerWaveView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without the left button held go to QWidget's own handling, so only a drag moves the
    // mark.
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    m_review.setMark(sampleAt(int(event->position().x())));
    emit markMoved();
}

} // namespace orva
