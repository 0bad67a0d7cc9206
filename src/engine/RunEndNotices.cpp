// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunEndNotices.h"

#include "support/MessageBoxes.h"
#include "support/SaveFailure.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

namespace orva {

void showRunEndNotices(MessageBoxes &boxes,
                       const StringTable &strings,
                       const Status &historySaved,
                       qsizetype fromOthers,
                       int tooEarly)
{
    // The else lets at most one of the first two boxes appear, with a failed history save taking
    // precedence over the notice about other workstations; the too-early warning is shown
    // independently of both.
    if (!historySaved.ok())
        reportSaveFailure(boxes, strings, kUserLogNotSaved, historySaved);
    else if (fromOthers > 0)
        boxes.show(strings.text(Text::kNoticeTitle),
                   strings.text(Text::kClientAlsoElsewhere).arg(fromOthers),
                   MessageIcon::Information, MessageButtons::Ok);
    if (tooEarly != 0) {
        // With tooEarly 3, the text is the kTooEarly string, a space, "3", and then the
        // kTooEarlyCount string appended with no separator, so any spacing before it has to come
        // from that string.
        const QString text = strings.text(Text::kTooEarly) + QLatin1Char(' ')
            + QString::number(tooEarly) + strings.text(Text::kTooEarlyCount);
        boxes.show(strings.text(Text::kWarningTitle), text, MessageIcon::Warning,
                   MessageButtons::Ok);
    }
}

} // namespace orva
