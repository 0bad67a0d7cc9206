// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AnswerReviewDialog.h"

#include "dialogs/AnswerWaveView.h"
#include "support/StringTable.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva {

namespace {

// The buttons: their text and the key each stands for.
struct ButtonKey
{
    // A string-table key, looked up through text() when the button is made. It is not the shown
    // text itself.
    const char *text;
    // The key and shift state are passed to AnswerReview::handleKey as a key press would pass
    // them, so a click and its key take the same path.
    int key;
    bool shift;
};

// The order here sets the grid. Entry i goes to row i / 4, column i % 4, so the eleven buttons
// fill two rows of four and a third row of three.
const ButtonKey kButtons[] = {
    { "review.takeMark", Qt::Key_Return, false },  { "review.takeOnset", Qt::Key_A, false },
    { "review.takeOnsetAll", Qt::Key_A, true },    { "review.takeVoiceKey", Qt::Key_V, false },
    { "review.takeVoiceKeyAll", Qt::Key_V, true }, { "review.right", Qt::Key_1, false },
    { "review.wrong", Qt::Key_2, false },          { "review.noAnswer", Qt::Key_3, false },
    { "review.play", Qt::Key_Space, false },       { "review.help", Qt::Key_F1, false },
    { "review.close", Qt::Key_Escape, false },
};

} // namespace

// Builds the window from top to bottom: the heading, the wave view with stretch 1 so that it takes
// any extra height, the marks line, the key hint and the button grid. The closing refresh() fills
// the labels before the window is first shown.
AnswerReviewDialog::AnswerReviewDialog(AnswerReview &review,
                                       const StringTable &strings,
                                       Player player,
                                       std::function<void()> help,
                                       QWidget *parent)
    : QDialog(parent)
    , m_review(review)
    , m_strings(strings)
    , m_player(std::move(player))
    , m_help(std::move(help))
{
    setObjectName(QStringLiteral("AnswerReview"));
    setWindowTitle(text("review.title"));
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_view = new AnswerWaveView(review, this);
    m_marks = new QLabel(this);
    // Plain text, so that nothing in the filled-in values is read as rich-text markup.
    m_marks->setTextFormat(Qt::PlainText);
    auto *keys = new QLabel(text("review.keys"), this);
    keys->setWordWrap(true);
    layout->addWidget(m_heading);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_marks);
    layout->addWidget(keys);
    auto *buttons = new QGridLayout;
    int column = 0;
    for (const ButtonKey &button : kButtons) {
        auto *push = new QPushButton(text(button.text), this);
        push->setFocusPolicy(Qt::NoFocus); // the keys stay with the review
        // No push button may become the dialog's default, so Return is not taken by a button. It
        // reaches keyPressEvent, and the review maps it like every other key.
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this,
                [this, button] { handle(m_review.handleKey(button.key, button.shift)); });
        buttons->addWidget(push, column / 4, column % 4);
        ++column;
    }
    layout->addLayout(buttons);
    // Dragging in the view moves the review's onset mark. refresh() then rewrites the marks line
    // and repaints the view.
    connect(m_view, &AnswerWaveView::markMoved, this, &AnswerReviewDialog::refresh);
    // The dialog itself must hold the focus, because its buttons and the view take none. Only then
    // do key presses reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

QString AnswerReviewDialog::text(const char *key) const
{
    return m_strings.text(QString::fromLatin1(key));
}

// Turns a sample index into milliseconds after the syllable start of the current answer, with one
// decimal. For example, sample 24000 with syllableStart 16000 at 16000 Hz gives 8000 * 1000 /
// 16000 = "500.0". Without a mark or an answer it shows the table's "none" text.
QString AnswerReviewDialog::milliseconds(std::optional<qint64> sample) const
{
    const StoredAnswer *answer = m_review.currentAnswer();
    if (!sample || !answer)
        return text("review.none");
    return QString::number(
        double(*sample - answer->marks.syllableStart) * 1000.0 / answer->sampleRate, 'f', 1);
}

void AnswerReviewDialog::refresh()
{
    const StoredAnswer *answer = m_review.currentAnswer();
    // An empty review shows only its notice. The view is still told, so that it repaints.
    if (!answer) {
        m_heading->setText(text("review.noRecordings"));
        m_marks->clear();
        m_view->answerChanged();
        return;
    }
    // The placeholders are filled in this order: the 1-based position of the answer, the number of
    // answers and the answer's presentation.
    m_heading->setText(text("review.answer")
                           .arg(m_review.current() + 1)
                           .arg(m_review.count())
                           .arg(answer->marks.presentation));
    QString verdict = text("review.none");
    QString measured = text("review.none");
    // The stored reaction time and verdict stay "none" unless the review has a measurement for
    // this answer.
    if (const std::optional<Measurement> measurement = m_review.currentMeasurement()) {
        measured = QString::number(measurement->reactionTime);
        // A result other than the three handled here also shows "none".
        verdict = measurement->result == Right ? text("review.right")
            : measurement->result == Wrong     ? text("review.wrong")
            : measurement->result == NoAnswer  ? text("review.noAnswer")
                                               : text("review.none");
    }
    // Seven placeholders are filled in order: voice key, acoustic onset, the kind's label (looked
    // up as "review.kind." plus the stored kind), onset mark in ms, reaction time at the onset
    // mark, stored reaction time and verdict.
    m_marks->setText(text("review.marks")
                         .arg(milliseconds(answer->marks.voiceKey),
                              milliseconds(answer->marks.acousticOnset),
                              text(qPrintable(QStringLiteral("review.kind.") + answer->marks.kind)),
                              milliseconds(m_review.onsetMark()),
                              QString::number(m_review.reactionTimeAt(m_review.onsetMark())),
                              measured, verdict));
    m_view->answerChanged();
}

void AnswerReviewDialog::keyPressEvent(QKeyEvent *event)
{
    // Every key goes to the review first. Only the Shift modifier is passed on.
    const AnswerReview::KeyOutcome outcome =
        m_review.handleKey(event->key(), event->modifiers() & Qt::ShiftModifier);
    // Keys the review does not use fall through to QDialog's own handling.
    if (outcome == AnswerReview::KeyOutcome::Ignored)
        return QDialog::keyPressEvent(event);
    handle(outcome);
}

void AnswerReviewDialog::handle(AnswerReview::KeyOutcome outcome)
{
    // Fetched once before the switch. Both play cases need it and do nothing without it.
    const StoredAnswer *answer = m_review.currentAnswer();
    switch (outcome) {
    case AnswerReview::KeyOutcome::Ignored:
        return;
    case AnswerReview::KeyOutcome::Changed:
        return refresh();
    case AnswerReview::KeyOutcome::PlayFromMark:
        if (answer && m_player)
            m_player(*answer, m_review.onsetMark());
        return;
    case AnswerReview::KeyOutcome::PlayAnswer:
        // Sample 0 plays the whole answer from its start.
        if (answer && m_player)
            m_player(*answer, 0);
        return;
    case AnswerReview::KeyOutcome::Close:
        // The dialog closes with QDialog::Accepted.
        return accept();
    case AnswerReview::KeyOutcome::Help:
        if (m_help)
            m_help();
        return;
    }
}

} // namespace orva
