// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OwnListDraft.h"

#include "support/TextIds.h"

#include <QRect>

#include <algorithm>

namespace orva {

namespace {

// Floor division, so that points left of or above the first cell do not land in it.
int cellIndex(int offset, int size)
{
    // A panel narrower or lower than its cells gives a size of 0, and then no point hits any cell.
    if (size <= 0)
        return -1;
    // For example, with size 10 an offset of -1 gives -1 - 0/10 = -1, -10 gives -1, and -11 gives
    // -2. Plain integer division would put -1 into cell 0.
    return offset < 0 ? -1 - (-offset - 1) / size : offset / size;
}

} // namespace

QRect OwnListDraft::Cells::cell(int column, int row) const
{
    // Each cell starts at its offset plus whole multiples of the cell size, so cells never overlap
    // except on their shared edge.
    return QRect(offsetX + column * width, offsetY + row * height, width + 1, height + 1);
}

OwnListDraft::OwnListDraft(int stockSize)
    : m_stockSize(std::max(0, stockSize))
{ }

void OwnListDraft::reset()
{
    m_gridSelection = 0;
    m_listPosition = 0;
    m_syllables.clear();
}

OwnListDraft::Cells OwnListDraft::gridCells(QSize client) const
{
    Cells cells;
    // Integer division leaves a remainder, and half of it becomes the offset so the grid is
    // centred. A width of 105 with 10 columns gives cells 10 wide and an offset of 2.
    cells.width = client.width() / kGridColumns;
    cells.height = client.height() / gridRows();
    cells.offsetX = (client.width() - kGridColumns * cells.width) / 2;
    cells.offsetY = (client.height() - gridRows() * cells.height) / 2;
    return cells;
}

OwnListDraft::Cells OwnListDraft::listCells(QSize client)
{
    Cells cells;
    cells.width = client.width() / kMaxSyllables;
    // The slots are three pixels lower than the panel, so offsetY works out to 1 and the row is
    // centred.
    cells.height = client.height() - 3;
    cells.offsetX = (client.width() - kMaxSyllables * cells.width) / 2;
    cells.offsetY = (client.height() - cells.height) / 2;
    return cells;
}

bool OwnListDraft::clickGrid(QPoint point, QSize client)
{
    const Cells cells = gridCells(client);
    const int column = cellIndex(point.x() - cells.offsetX, cells.width);
    const int row = cellIndex(point.y() - cells.offsetY, cells.height);
    // A point beside the last column must not reach into the next row.
    if (column < 0 || column >= kGridColumns || row < 0)
        return false;
    // The last row is only partly filled, so the stock-size check below also refuses rows past the
    // grid.
    const int candidate = row * kGridColumns + column;
    if (candidate >= m_stockSize)
        return false;
    m_gridSelection = candidate;
    return true;
}

bool OwnListDraft::clickList(QPoint point, QSize client)
{
    const Cells cells = listCells(client);
    const int candidate = cellIndex(point.x() - cells.offsetX, cells.width);
    // Only the filled slots and the single empty slot after them can be highlighted. With an empty
    // list, that is only slot 0.
    if (candidate < 0 || candidate > m_syllables.size())
        return false;
    m_listPosition = candidate;
    return true;
}

void OwnListDraft::takeOver()
{
    // The guard stops a seventh entry, because position 6 is reached after the sixth append. It
    // also stops a selection that is outside the stock.
    if (m_listPosition >= kMaxSyllables || m_gridSelection >= m_stockSize)
        return;
    if (m_listPosition < m_syllables.size()) {
        m_syllables[m_listPosition] = m_gridSelection;
    } else {
        m_syllables.append(m_gridSelection);
        // After an append, the highlight moves to the next empty slot, so repeated take-overs fill
        // the row in order.
        m_listPosition = int(m_syllables.size());
    }
}

int OwnListDraft::nameProblem(const QString &name)
{
    // The name is cut to nine characters first, so a space after that point is ignored. Missing is
    // checked before white space, and white space before length, so a long name with a space
    // reports the space.
    const QString read = name.left(kNameCharsRead);
    if (read.isEmpty())
        return Text::kListNameMissing;
    if (std::any_of(read.begin(), read.end(), [](QChar c) { return c.isSpace(); }))
        return Text::kListNameWithSpace;
    if (read.size() > kMaxNameChars)
        return Text::kListNameTooLong;
    return 0;
}

SyllableList
OwnListDraft::list(const QString &name, const QStringList &stockNames, int language) const
{
    SyllableList list;
    list.label = name.left(kNameCharsRead);
    list.own = true;
    list.active = true;
    list.language = language;
    // QStringList::value gives an empty string for an index outside stockNames. Every entry gets
    // -1 as its second field.
    for (int index : m_syllables)
        list.entries.append({ stockNames.value(index), -1 });
    return list;
}

} // namespace orva
