// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/rules/ClientFieldRules.h"

namespace orva {

bool isNameCharacter(QChar c)
{
    return c.isLetter() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// The separator is the first character of the language's separator string, so that string must not
// be empty.
BirthdayMask::BirthdayMask(int language)
    : m_language(language)
    , m_mask(ORVA_Date::placeholderText(language))
    , m_separator(ORVA_Date::separator(language).at(0))
{ }

// Start and end may come in either order and are clamped to the text. Characters beyond the mask's
// length are kept. With mask "__.__.____", text "12.34.5678" and start 4, end 1, positions 1 to 3
// give "1_._4.5678".
QString BirthdayMask::restoreSelection(const QString &text, int start, int end) const
{
    QString result = text;
    const int from = qBound(0, qMin(start, end), int(result.size()));
    const int to = qBound(0, qMax(start, end), int(result.size()));
    for (int i = from; i < to && i < m_mask.size(); ++i)
        result[i] = m_mask[i];
    return result;
}

MaskedText BirthdayMask::typeDigit(const QString &text, int start, int end, QChar digit) const
{
    MaskedText result { restoreSelection(text, start, end), qMin(start, end) };
    const int s = result.caret;
    if (s < 0 || s >= result.text.size())
        return result;
    // On a separator the digit goes into the next position instead. For caret 2 on "12.", index 3
    // is written and the caret moves to 4. A caret on a final separator changes nothing.
    if (result.text[s] == m_separator) {
        if (s + 1 < result.text.size()) {
            result.text[s + 1] = digit;
            result.caret = s + 2;
        }
    } else {
        result.text[s] = digit;
        result.caret = s + 1;
    }
    return result;
}

MaskedText BirthdayMask::backspace(const QString &text, int start, int end) const
{
    MaskedText result { restoreSelection(text, start, end), qMin(start, end) };
    const int s = result.caret;
    if (s <= 0 || s > result.text.size())
        return result;
    // When the character before the caret is a separator, the digit before it is cleared. A caret
    // at 0 leaves the text as is.
    if (result.text[s - 1] != m_separator) {
        result.text[s - 1] = QLatin1Char('_');
        result.caret = s - 1;
    } else if (s >= 2) {
        result.text[s - 2] = QLatin1Char('_');
        result.caret = s - 2;
    }
    return result;
}

MaskedText BirthdayMask::deleteSelection(const QString &text, int start, int end) const
{
    return { restoreSelection(text, start, end), qMax(start, end) };
}

QString BirthdayMask::textFor(const ORVA_Date &date) const
{
    return date.displayText(m_language);
}

ORVA_Date BirthdayMask::read(const QString &text) const
{
    ORVA_Date date(0, 0, 0);
    // Texts shorter than 10 characters are not parsed at all and give the date 0.0.0. Language 1
    // reads month first.
    if (text.size() < 10)
        return date;
    date.parse(text, m_language == 1 ? ORVA_Date::Order::MonthFirst : ORVA_Date::Order::DayFirst);
    return date;
}

} // namespace orva
