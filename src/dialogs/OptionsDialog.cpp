// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/OptionsDialog.h"

#include "dialogs/DialogRunner.h"
#include "records/Settings.h"
#include "support/FileRule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

namespace orva {

namespace {

// The place of each mode's button in its group.
constexpr int kAlwaysOffset = 0;
constexpr int kCompleteOffset = 1;
constexpr int kNeverOffset = 2;

} // namespace

// Pairs each radio group's first button id with the OptionValues member it edits; the constructor
// and editedValues both walk this one table, so a group added here is both shown and read back.
const OptionsDialog::Group OptionsDialog::kGroups[6] = {
    { kTrainPrintGroup, &OptionValues::trainPrintMode },
    { kPreTestPrintGroup, &OptionValues::preTestPrintMode },
    { kMainTestPrintGroup, &OptionValues::mainTestPrintMode },
    { kTrainSaveGroup, &OptionValues::trainSaveMode },
    { kPreTestSaveGroup, &OptionValues::preTestSaveMode },
    { kMainTestSaveGroup, &OptionValues::mainTestSaveMode },
};

// Copies exactly the eight fields that applyTo writes back, so fromSettings followed by applyTo
// leaves those settings as they were.
OptionValues OptionValues::fromSettings(const Settings &settings)
{
    OptionValues values;
    values.trainPrintMode = settings.trainPrintMode;
    values.preTestPrintMode = settings.preTestPrintMode;
    values.mainTestPrintMode = settings.mainTestPrintMode;
    values.trainSaveMode = settings.trainSaveMode;
    values.preTestSaveMode = settings.preTestSaveMode;
    values.mainTestSaveMode = settings.mainTestSaveMode;
    values.dataDirectory = settings.dataDirectory;
    values.recordAnswers = settings.recordAnswers;
    return values;
}

void OptionValues::applyTo(Settings &settings) const
{
    settings.trainPrintMode = trainPrintMode;
    settings.preTestPrintMode = preTestPrintMode;
    settings.mainTestPrintMode = mainTestPrintMode;
    settings.trainSaveMode = trainSaveMode;
    settings.preTestSaveMode = preTestSaveMode;
    settings.mainTestSaveMode = mainTestSaveMode;
    settings.dataDirectory = dataDirectory;
    settings.recordAnswers = recordAnswers;
}

RunFileRules OptionValues::fileRules() const
{
    RunFileRules rules;
    // Each list runs pre-test, main test, then training, not the order of the fields;
    // fileRuleFromNumber turns each stored number into a FileRule.
    rules.saveMode = { fileRuleFromNumber(preTestSaveMode), fileRuleFromNumber(mainTestSaveMode),
                       fileRuleFromNumber(trainSaveMode) };
    rules.printMode = { fileRuleFromNumber(preTestPrintMode), fileRuleFromNumber(mainTestPrintMode),
                        fileRuleFromNumber(trainPrintMode) };
    return rules;
}

OptionsDialog::OptionsDialog(const StringTable &strings, const OptionValues &values, QWidget *owner)
    : m_dialog(DialogTemplates::options(), strings, owner)
    , m_values(values)
{
    for (const Group &group : kGroups) {
        // Reads the member through the table's pointer; for trainPrintMode holding the always
        // value, checked becomes 1115 + 0 = 1115.
        const int rule = values.*group.value;
        int checked = -1; // a value outside 0..2 checks no button of its group
        if (rule == fileRuleNumber(FileRule::Always))
            checked = group.firstId + kAlwaysOffset;
        else if (rule == fileRuleNumber(FileRule::WhenComplete))
            checked = group.firstId + kCompleteOffset;
        else if (rule == fileRuleNumber(FileRule::Never))
            checked = group.firstId + kNeverOffset;
        // With -1, checkInGroup finds no button and so unchecks the whole group.
        m_dialog.checkInGroup(m_dialog.radioGroup(group.firstId), checked);
    }
    auto *directory = m_dialog.controlAs<QLineEdit>(kDirectoryId);
    // The settings hold no longer folder; a longer one typed here would be lost or cut there.
    directory->setMaxLength(Settings::kMaxDataDirectoryChars);
    directory->setText(values.dataDirectory);
    m_dialog.controlAs<QAbstractButton>(kRecordAnswersId)->setChecked(values.recordAnswers);
}

OptionValues OptionsDialog::editedValues() const
{
    // Starting from the opening values keeps a group whose buttons are all unchecked at what it
    // held, including a value outside 0..2.
    OptionValues values = m_values;
    for (const Group &group : kGroups) {
        const auto isChecked = [this](int id) {
            const QWidget *button = m_dialog.control(id);
            // A missing control counts as unchecked rather than being dereferenced.
            return button && static_cast<const QAbstractButton *>(button)->isChecked();
        };
        // The buttons of a group are exclusive, so at most one branch applies; offsets 1, 2 and 0
        // store 1, 0 and 2.
        if (isChecked(group.firstId + kCompleteOffset))
            values.*group.value = 1;
        else if (isChecked(group.firstId + kNeverOffset))
            values.*group.value = 0;
        else if (isChecked(group.firstId + kAlwaysOffset))
            values.*group.value = 2;
    }
    // The folder text is taken as typed, capped only by the length limit set in the constructor;
    // checking it is left to the caller.
    values.dataDirectory = m_dialog.controlAs<QLineEdit>(kDirectoryId)->text();
    values.recordAnswers = m_dialog.controlAs<QAbstractButton>(kRecordAnswersId)->isChecked();
    return values;
}

OptionsChoice OptionsDialog::run(DialogRunner &runner)
{
    OptionsChoice choice;
    choice.accepted = runner.run(m_dialog) == QDialog::Accepted;
    // On any result but Accepted the opening values come back, even if controls were changed.
    choice.values = choice.accepted ? editedValues() : m_values;
    return choice;
}

} // namespace orva
