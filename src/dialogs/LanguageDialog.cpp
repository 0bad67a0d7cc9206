// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LanguageDialog.h"

#include "dialogs/DialogRunner.h"
#include "support/Languages.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QComboBox>

namespace orva {

namespace {

/// The resource string naming material language `language`.
int nameId(int language)
{
    // Maps each material language constant to the text id of its name; a value outside these six
    // cases gives -1.
    switch (language) {
    case DE_DE:
        return Text::kLanguageGerman;
    case EN_US:
        return Text::kLanguageEnglishUs;
    case EN_UK:
        return Text::kLanguageEnglishUk;
    case ES_ES:
        return Text::kLanguageSpanish;
    case FR_FR:
        return Text::kLanguageFrench;
    case PL_PL:
        return Text::kLanguagePolish;
    }
    return -1;
}

} // namespace

LanguageDialog::LanguageDialog(const StringTable &strings, int currentLanguage, QWidget *owner)
    : m_dialog(DialogTemplates::language(), strings, owner)
    , m_currentLanguage(currentLanguage)
{
    // Each entry shows the language's name and carries the language value as item data, which
    // findData and selectedLanguage read back.
    auto *list = m_dialog.controlAs<QComboBox>(kListId);
    for (int language : offeredLanguages())
        list->addItem(strings.text(nameId(language)), language);
    // A language the list does not offer (the Spanish material) opens on the first entry.
    list->setCurrentIndex(std::max(0, list->findData(currentLanguage)));
}

QList<int> LanguageDialog::offeredLanguages()
{
    return { 0, 1, 2, 4, 5 };
}

int LanguageDialog::selectedLanguage() const
{
    const auto *list = m_dialog.controlAs<QComboBox>(kListId);
    // An index below zero means no entry is current, as in an empty list; then the opening
    // language stands.
    if (list->currentIndex() < 0)
        return m_currentLanguage;
    return list->currentData().toInt();
}

LanguageChoice LanguageDialog::run(DialogRunner &runner)
{
    LanguageChoice choice;
    // Any result but Accepted keeps the opening language, whatever entry the list shows.
    choice.accepted = runner.run(m_dialog) == QDialog::Accepted;
    choice.language = choice.accepted ? selectedLanguage() : m_currentLanguage;
    return choice;
}

} // namespace orva
