// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/CanvasPainter.h"

#include "mainwindow/ChildWindows.h"
#include "mainwindow/PanelPainters.h"
#include "mainwindow/rules/MainWindowLayout.h"
#include "report/DrawingSurface.h"
#include "report/Palette.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

namespace orva {

void paintCanvas(QPainter &painter,
                 const QRect &canvas,
                 Palette &palette,
                 const QFont &font,
                 const MainWindowLayout &l,
                 const StringTable &strings,
                 const PanelState &state,
                 const std::function<bool(int id)> &visible)
{
    // The main surface draws onto the painter within the canvas. It is begun before any drawing
    // and ended last, after the surfaces derived from it.
    DrawingSurface surface(palette);
    surface.begin(&painter, canvas);
    surface.setFont(&font);
    // The canvas is filled with the button face colour first, and all captions are then drawn in
    // near black.
    surface.fillRect(Palette::kButtonFace, false, false, canvas);
    surface.setTextColor(Palette::kNearBlack);
    // Each caption is its table text followed by a colon.
    const auto label = [&](int text) { return strings.text(text) + QLatin1Char(':'); };
    // The four name and date captions are always drawn.
    surface.drawText(l.firstNameCaption, true, true, label(Text::kFirstNameCaption));
    surface.drawText(l.lastNameCaption, true, true, label(Text::kLastNameCaption));
    surface.drawText(l.birthdayCaption, true, true, label(Text::kBirthdayCaption));
    surface.drawText(l.runDateCaption, true, true, label(Text::kRunDateCaption));
    // These three captions are drawn only when `visible` reports their control id as shown.
    const std::tuple<int, QPoint, int> captions[] = {
        { kCurrentSyllableId, l.currentSyllableCaption, Text::kCurrentSyllableCaption },
        { kRemainingId, l.remainingCaption, Text::kRemainingCaption },
        { kReactionTimeId, l.reactionTimeCaption, Text::kTimeCaption },
    };
    for (const auto &[id, at, text] : captions) {
        if (visible(id))
            surface.textOut(at.x(), at.y(), label(text));
    }
    // The comment caption is always drawn.
    surface.textOut(l.commentCaption.x(), l.commentCaption.y(), label(Text::kCommentCaption));
    DrawingSurface axis(palette);
    // The axis is painted on a surface derived from the main one over the axis rectangle, and
    // ended before the main surface.
    axis.derive(surface, l.axis.left(), l.axis.top(), l.axis.right(), l.axis.bottom());
    PanelPainters::paintAxis(axis, state);
    axis.end();
    DrawingSurface strip(palette);
    // The count strip's surface reaches one pixel above and one pixel below the strip's rectangle.
    strip.derive(surface, l.countStrip.left(), l.countStrip.top() - 1, l.countStrip.right(),
                 l.countStrip.bottom() + 1);
    PanelPainters::paintCountStrip(strip, state, l.barWidth);
    strip.end();
    // Ends the main surface after both derived ones have ended.
    surface.end();
}

} // namespace orva
