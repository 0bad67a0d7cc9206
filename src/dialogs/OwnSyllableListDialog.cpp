// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/OwnSyllableListDialog.h"

#include "dialogs/DialogRunner.h"
#include "engine/ORVA_Experiment.h"
#include "report/DrawingSurface.h"
#include "report/Palette.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace orva {

namespace {

constexpr int kOkId = 1;

// Clears the whole surface, then draws cellCount framed cells row by row: cell i sits at column i
// % columns, row i / columns, so with 6 columns cell 7 is column 1, row 1. Only the first
// names.size() cells get text; the rest stay empty boxes.
void paintCells(DrawingSurface &surface,
                const OwnListDraft::Cells &cells,
                const QStringList &names,
                int cellCount,
                int columns,
                int highlighted)
{
    surface.fillRect(Palette::kWhite, false, false, surface.rect());
    for (int i = 0; i < cellCount; ++i) {
        const QRect cell = cells.cell(i % columns, i / columns);
        const bool selected = i == highlighted;
        // The highlighted index gets the highlight fill and text colour; a value matching no cell,
        // such as a negative one, highlights nothing.
        surface.fillRect(selected ? Palette::kHighlight : Palette::kWhite, false, false, cell);
        surface.frame(Palette::kNearBlack, 1, cell);
        if (i < names.size()) {
            surface.setTextColor(selected ? Palette::kHighlightText : Palette::kNearBlack);
            surface.drawText(cell, true, true, names[i]);
        }
    }
}

} // namespace

OwnSyllableListDialog::OwnSyllableListDialog(const StringTable &strings,
                                             ORVA_Experiment &experiment,
                                             DialogRunner &runner,
                                             QWidget *owner)
    : m_strings(strings)
    , m_experiment(experiment)
    , m_runner(runner)
    , m_dialog(DialogTemplates::ownSyllableList(), strings, owner)
    , m_draft(int(experiment.material().trainStock().size()))
{
    auto *explanation = m_dialog.controlAs<QLabel>(kExplanationId);
    explanation->setText(strings.text(Text::kOwnListExplanation));
    explanation->setWordWrap(true);
    auto *name = m_dialog.controlAs<QLineEdit>(kNameId);
    // The field takes no more characters than OwnListDraft reads of the name.
    name->setMaxLength(OwnListDraft::kNameCharsRead);
    // The list file holds the name as one word: white space cannot be typed or pasted.
    name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), name));
    m_dialog.setPainter(kGridId, [this](DrawingSurface &surface) { paintGrid(surface); });
    m_dialog.setPainter(kListId, [this](DrawingSurface &surface) { paintList(surface); });
    // This object's eventFilter sees the presses on both painted panels; TemplateDialog filters
    // the same widgets for its tool tip.
    for (int id : { kGridId, kListId })
        m_dialog.control(id)->installEventFilter(this);
    connect(m_dialog.controlAs<QPushButton>(kTakeOverId), &QPushButton::clicked, this,
            [this] { takeOver(); });
    // OK checks the name first; the dialog closes only when the list was taken or given up.
    auto *ok = m_dialog.controlAs<QPushButton>(kOkId);
    // Drops the accept connection TemplateDialog made for button 1, so clicking OK runs only onOk,
    // which decides whether to accept.
    ok->disconnect(&m_dialog);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
}

bool OwnSyllableListDialog::run()
{
    // Each run starts from an empty draft and no added list, so a second run does not show the
    // last one's choices.
    m_draft.reset();
    m_added = false;
    m_runner.run(m_dialog);
    return m_added;
}

bool OwnSyllableListDialog::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (!press && !doubleClick)
        return false;
    auto *panel = static_cast<QWidget *>(watched);
    const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (watched == m_dialog.control(kGridId)) {
        // Every press or double click on the grid selects through clickGrid; a left double click
        // calls it a second time at the same point and, when that call returns true, takes the
        // selection over into the list.
        m_draft.clickGrid(point, panel->size());
        if (doubleClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && m_draft.clickGrid(point, panel->size()))
            m_draft.takeOver();
    } else if (watched == m_dialog.control(kListId)) {
        m_draft.clickList(point, panel->size());
    }
    // Both panels are repainted after any click, whichever one changed.
    redraw();
    return false; // the tool tip sees the click too
}

void OwnSyllableListDialog::paintGrid(DrawingSurface &surface)
{
    QStringList names;
    for (const ORVA_Syllable &syllable : m_experiment.material().trainStock())
        names << syllable.name;
    // Names are collected in stock order, so a draft index names the same syllable here as in
    // paintList and onOk.
    paintCells(surface, m_draft.gridCells(surface.rect().size()), names, m_draft.stockSize(),
               OwnListDraft::kGridColumns, m_draft.gridSelection());
}

void OwnSyllableListDialog::paintList(DrawingSurface &surface)
{
    QStringList names;
    for (int index : m_draft.syllables())
        names << m_experiment.material().trainStock()[size_t(index)].name;
    // One empty cell follows the last syllable, up to the six cells of the row.
    const int cells = std::min<int>(int(names.size()) + 1, OwnListDraft::kMaxSyllables);
    // The list panel is one row of kMaxSyllables columns; with three syllables four cells are
    // drawn, with six only six.
    paintCells(surface, OwnListDraft::listCells(surface.rect().size()), names, cells,
               OwnListDraft::kMaxSyllables, m_draft.listPosition());
}

void OwnSyllableListDialog::takeOver()
{
    m_draft.takeOver();
    redraw();
}

void OwnSyllableListDialog::redraw()
{
    m_dialog.control(kGridId)->update();
    m_dialog.control(kListId)->update();
}

void OwnSyllableListDialog::onOk()
{
    const QString name = m_dialog.controlAs<QLineEdit>(kNameId)->text();
    // nameProblem gives a text id, zero when the name is acceptable; on a problem the message is
    // shown and the dialog stays open with its draft.
    if (const int problem = OwnListDraft::nameProblem(name)) {
        m_runner.show(m_strings.text(Text::kErrorTitle), m_strings.text(problem),
                      MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    if (m_draft.syllables().isEmpty()) {
        // Yes closes without a list, so run returns false; No or Cancel keep the dialog open for
        // more syllables.
        if (m_runner.show(m_strings.text(Text::kQuestionTitle),
                          m_strings.text(Text::kOwnListEmptyQuestion), MessageIcon::Question,
                          MessageButtons::YesNoCancel)
            == MessageAnswer::Yes)
            m_dialog.reject();
        return;
    }
    QStringList names;
    for (const ORVA_Syllable &syllable : m_experiment.material().trainStock())
        names << syllable.name;
    // m_added is the model's own answer, so OK can close the dialog while run still reports false.
    m_added = m_experiment.material().addOwnTrainList(
        m_draft.list(name, names, m_experiment.expLanguage()));
    m_dialog.accept();
}

} // namespace orva
