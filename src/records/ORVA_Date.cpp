// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ORVA_Date.h"

#include "support/Languages.h"

#include <QDateTime>

#include <limits>

namespace orva {

// Skips blanks and tabs, reads one sign, then accumulates digits in 64 bits until the first
// non-digit, so " -12ab" gives -12. Once the value passes INT_MAX it stops and returns INT_MAX, or
// INT_MIN after a minus; "-2147483648" reaches INT_MIN through that branch.
int leadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

void ORVA_Date::setNow()
{
    // One read of the clock fills every field, so the date and the time come from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    day = now.date().day();
    month = now.date().month();
    year = now.date().year();
    hour = now.time().hour();
    minute = now.time().minute();
}

bool ORVA_Date::isValid() const
{
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year > 1900 && year < 2100;
}

void ORVA_Date::parse(QStringView text, Order order)
{
    if (text.size() < 10)
        return;
    // Positions are fixed whatever the separators: 0–1 and 3–4 hold the two date parts, 6–9 the
    // year, 11–12 the hour and 14–15 the minute. With DayFirst, "07.03.2021 14:05" gives day 7,
    // month 3, year 2021 and 14:05; MonthFirst swaps day and month.
    QString digits = text.left(16).toString();
    // Turning "_" into "0" lets an unfilled mask such as "__.__.____" read as zeros, which isValid
    // then rejects.
    digits.replace(QLatin1Char('_'), QLatin1Char('0'));
    const QStringView view(digits);
    const int first = leadingInt(view.mid(0, 2));
    const int second = leadingInt(view.mid(3, 2));
    day = order == Order::DayFirst ? first : second;
    month = order == Order::DayFirst ? second : first;
    year = leadingInt(view.mid(6, 4));
    // A text of 10 to 15 characters sets the date and keeps the previous hour and minute.
    if (view.size() >= 16) {
        hour = leadingInt(view.mid(11, 2));
        minute = leadingInt(view.mid(14, 2));
    }
}

QString ORVA_Date::displayText(int language) const
{
    if (!isValid())
        return placeholderText(language);
    // German, French and Polish use dots, US English puts the month first, and every other
    // language gets day/month/year with slashes.
    switch (language) {
    case DE_DE:
    case FR_FR:
    case PL_PL:
        return QString::asprintf("%02d.%02d.%04d", day, month, year);
    case EN_US:
        return QString::asprintf("%02d/%02d/%04d", month, day, year);
    default:
        return QString::asprintf("%02d/%02d/%04d", day, month, year);
    }
}

QString ORVA_Date::placeholderText(int language)
{
    switch (language) {
    case DE_DE:
    case PL_PL:
        return QStringLiteral("tt.mm.jjjj");
    case EN_US:
        return QStringLiteral("mm/dd/yyyy");
    case FR_FR:
        return QStringLiteral("jj.mm.aaaa");
    default:
        return QStringLiteral("dd/mm/yyyy");
    }
}

QString ORVA_Date::separator(int language)
{
    return (language == 0 || language == 4 || language == 5) ? QStringLiteral(".")
                                                             : QStringLiteral("/");
}

QString ORVA_Date::timeText() const
{
    // Both parts are zero-padded, so 9:05 becomes "09:05h".
    return QString::asprintf("%02d:%02dh", hour, minute);
}

bool ORVA_Date::operator==(const ORVA_Date &other) const
{
    return day == other.day && month == other.month && year == other.year;
}

bool ORVA_Date::operator>(const ORVA_Date &other) const
{
    if (year != other.year)
        return year > other.year;
    if (month != other.month)
        return month > other.month;
    if (day != other.day)
        return day > other.day;
    if (hour != other.hour)
        return hour > other.hour;
    return minute > other.minute;
}

} // namespace orva
