// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CToolTip.h"

#include "support/StringTable.h"

namespace orva {

CToolTip::CToolTip(Host &host, TimerService &timers, const StringTable &strings)
    : m_host(host)
    , m_strings(strings)
    , m_timer(timers.timer("tool tip", [this] { timer(); }))
{ }

void CToolTip::stop()
{
    m_timer.stop();
    m_shown = false;
    m_host.hideBox();
}

void CToolTip::addArea(Area area)
{
    m_areas.append(std::move(area));
}

void CToolTip::removeArea(const void *key)
{
    for (qsizetype i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].key == key) {
            m_areas.removeAt(i);
            return;
        }
    }
}

void CToolTip::removeWindowlessAreas()
{
    m_areas.removeIf([](const Area &area) { return !area.visible; });
}

void CToolTip::setAreaRect(const void *key, const QRect &rect)
{
    for (Area &area : m_areas) {
        if (area.key == key)
            area.rect = rect;
    }
}

void CToolTip::setAreaText(const void *key, int textId)
{
    for (Area &area : m_areas) {
        if (area.key == key)
            area.textId = textId;
    }
}

void CToolTip::mouseMove(QPoint screen, QPoint owner)
{
    // A repeated move to the same point does not restart the delay. m_screen starts far
    // off-screen, so the first real move always counts.
    if (screen == m_screen)
        return;
    if (m_shown)
        m_host.hideBox();
    // Each move restarts the delay, so the box appears only after the cursor has rested for a full
    // second.
    m_timer.start(kDelayMs);
    m_shown = false;
    m_screen = screen;
    m_owner = owner;
}

void CToolTip::mouseClick()
{
    if (m_shown)
        m_host.hideBox();
    m_timer.start(kDelayMs);
    m_shown = false;
}

QString CToolTip::textAt(QPoint owner) const
{
    QString text;
    for (const Area &area : m_areas) {
        if (!area.rect.contains(owner))
            continue;
        // An empty `visible` marks a windowless area, which always counts. Otherwise the area's
        // window must report itself visible.
        if (area.visible && !area.visible())
            continue;
        // A resource text takes precedence over ownText. Because the loop does not stop, a later
        // matching area overwrites an earlier one.
        if (area.textId >= 0)
            text = m_strings.text(area.textId);
        else if (!area.ownText.isEmpty())
            text = area.ownText;
    }
    return text;
}

QRect CToolTip::placeBox(QPoint screen, QSize size, const QRect &desktop)
{
    int x = screen.x();
    int y = screen.y();
    const int w = size.width();
    const int h = size.height();
    const int right = desktop.left() + desktop.width();
    const int bottom = desktop.top() + desktop.height();
    if (x < desktop.left())
        x = desktop.left() + 5;
    if (x + w > right)
        x = right - w - 5;
    if (y < desktop.top())
        y = desktop.top() + 5;
    // Example: desktop 0,0 1920x1080, size 200x30, cursor (1800,1070). Then x+w=2000>1920, so
    // x=1715, and y+h=1100>1020, so y=985. The returned top is y+h=1015.
    if (y + h > bottom - 60)
        y = bottom - h - 65;
    return QRect(x, y + h, w, h);
}

void CToolTip::timer()
{
    // A due timer while the box shows means its lifetime ran out, so it hides and stays hidden
    // until the next mouse event.
    if (m_shown) {
        m_shown = false;
        m_timer.stop();
        m_host.hideBox();
        return;
    }
    // The timer stays armed at the lifetime even when nothing shows, so an inactive or uncovered
    // cursor is checked again every ten seconds.
    m_timer.start(kLifetimeMs);
    if (!m_host.isActive() || !m_host.ownerRect().contains(m_screen)) {
        m_host.hideBox();
        return;
    }
    const QString text = textAt(m_owner);
    if (text.isEmpty())
        return;
    // Example: average width 7 and a 10-character text give 7*12=84 wide, and char height 16 gives
    // 24 high.
    const QSize size(m_host.averageCharWidth() * (int(text.size()) + 2),
                     m_host.charHeight() * 3 / 2);
    m_host.showBox(placeBox(m_screen, size, m_host.desktopRect()), text);
    m_shown = true;
}

} // namespace orva
