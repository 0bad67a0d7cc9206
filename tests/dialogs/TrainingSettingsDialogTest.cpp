// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TrainingSettingsDialog.h"

#include "dialogs/OwnSyllableListDialog.h"
#include "engine/ORVA_Experiment.h"
#include "fakes/ScriptedDialogRunner.h"
#include "support/StringTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

using namespace orva;
using orva::test::ScriptedDialogRunner;

namespace {

void click(QDialog &dialog, int id)
{
    // The cast expects the runner to hand over a TemplateDialog. The press lands 6 px in from the
    // left edge at half height, where a radio button or check box draws its indicator, so it hits
    // the part that toggles it however wide the control is.
    QWidget *target = static_cast<TemplateDialog &>(dialog).control(id);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
}

// Looks the combo box up by its template id through controlAs; the test reads both the list box
// and the multiples box this way.
QComboBox *box(TrainingSettingsDialog &settings, int id)
{
    return settings.dialog().controlAs<QComboBox>(id);
}

// Copies the item texts in display order. An empty combo box gives an empty list, so comparisons
// against a stored copy also cover the count of entries.
QStringList entries(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

/// Double-clicks the grid cell of each syllable of `names`, names the list and presses OK.
ScriptedDialogRunner::Script makeOwnList(QStringList names, QString name, ORVA_Experiment &model)
{
    // The model is captured by reference, so it must outlive the runner that later plays this
    // script when the own-list dialog opens.
    return [names, name, &model](QDialog &dialog) {
        auto &own = static_cast<TemplateDialog &>(dialog);
        QWidget *grid = own.control(OwnSyllableListDialog::kGridId);
        // The grid lays out ten syllables per row, and the row count is size / 10 + 1. For
        // example, 25 syllables give 3 rows and 30 give 4, so the cell height assumes that last,
        // possibly empty, row.
        const int rows = int(model.material().trainStock().size()) / 10 + 1;
        for (const QString &syllable : names) {
            const int index = model.material().findInTrainStock(syllable);
            // Each position is the centre of its cell: column index % 10, row index / 10. For
            // example, with index 23 in a 400 × 300 grid of 3 rows this gives x = 40 × 3 + 20 =
            // 140 and y = 100 × 2 + 50 = 250.
            const QPoint centre(grid->width() / 10 * (index % 10) + grid->width() / 20,
                                grid->height() / rows * (index / 10) + grid->height() / rows / 2);
            QTest::mouseDClick(grid, Qt::LeftButton, {}, centre);
        }
        QTest::keyClicks(own.control(OwnSyllableListDialog::kNameId), name);
        // Only the default button is pressed, which accepts the own-list dialog with the typed
        // name; the other buttons are left alone.
        for (QPushButton *button : own.findChildren<QPushButton *>()) {
            if (button->isDefault())
                button->click();
        }
    };
}

} // namespace

// QtTest runs each private slot as a test, calling init first, so every test starts from a newly
// built model.
class TrainingSettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensWithTheClientsValues();
    void storedSelectionOutsideTheRangeStaysUntilClicked();
    void okWritesEveryControlBackAndAbbrechenNothing();
    void randomFromAllDisablesTheListButKeepsItsMultiples();
    void noiseControlsFollowTheNoiseSwitch();
    void deletingTheChosenOwnListLeavesNothingSelected();
    void deletingABuiltInListChangesNothing();
    void countOutsideTheRangeOpensWithoutSelection();
    void ownListMadeHereIsOfferedAndStaysAfterAbbrechen();
    void listPickedBeforeAnOwnListIsMadeStaysPicked();
    void movingASliderRepaintsOnlyItsLabelAndItself();
    void noiseSliderKeysAndWheelMoveTheThumbTheWayItIsDrawn_data();
    void noiseSliderKeysAndWheelMoveTheThumbTheWayItIsDrawn();

private:
    // Replaced in each init; the dialogs under test read and write the client settings and
    // syllable lists held here.
    std::unique_ptr<ORVA_Experiment> m_model;
};

// Every test relies on these defaults: German material with its syllable lists, list 0 chosen and
// 5 repetitions. The noise switch keeps whatever the new client starts with.
void TrainingSettingsDialogTest::init()
{
    m_model = std::make_unique<ORVA_Experiment>();
    m_model->setLanguage(DE_DE, false, false);
    m_model->material().createSyllableLists();
    m_model->client().setChosenList(DE_DE, 0);
    m_model->client().setRepetitions(5);
}

// Checks that each control shows the stored client value. A selection of 3 shows as the in-order
// radio button, and a display mode of false shows as the single radio button.
void TrainingSettingsDialogTest::opensWithTheClientsValues()
{
    m_model->client().setTimeShift(-1200);
    m_model->client().setNoiseLevel(-21);
    m_model->client().setSyllableSelection(3);
    m_model->client().setDisplayMode(false);
    ScriptedDialogRunner runner;
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    QCOMPARE(settings.dialog().windowTitle(), QStringLiteral("ORVA: Einstellungen Training"));
    QCOMPARE(settings.shiftSlider()->value(), -1200);
    // The noise slider holds the level with its sign flipped, so -21 dB reads as 21.
    QCOMPARE(settings.noiseSlider()->value(), 21);
    QCOMPARE(settings.dialog().radioGroup(TrainingSettingsDialog::kInOrderId)->checkedId(),
             TrainingSettingsDialog::kInOrderId);
    QCOMPARE(settings.dialog().radioGroup(TrainingSettingsDialog::kSingleId)->checkedId(),
             TrainingSettingsDialog::kSingleId);
    QComboBox *lists = box(settings, TrainingSettingsDialog::kListBoxId);
    QCOMPARE(lists->currentIndex(), 0);
    // Built-in lists are shown starting with "[ ", while the own lists in later tests are shown as
    // "{ name }".
    QVERIFY(lists->currentText().startsWith(QStringLiteral("[ ")));
    const int size = m_model->material().trainSyllableList().sizeOf(0);
    // The multiples box shows repetitions × list size formatted with "%2d". For example, a list of
    // 6 syllables with 5 repetitions shows "30".
    QCOMPARE(box(settings, TrainingSettingsDialog::kMultipleId)->currentText(),
             QString::asprintf("%2d", 5 * size));
    QCOMPARE(entries(box(settings, TrainingSettingsDialog::kNoiseTypeId)),
             QStringList({ "Rauschen", "Stimmen" }));
    // The sliders made at run time have their tool tips like the template's controls.
    QList<int> sliderTips;
    // The two sliders are made at run time, and this finds the tool-tip areas keyed by those
    // widgets to compare their text ids in the order the areas are listed.
    for (const CToolTip::Area &area : settings.dialog().toolTip().areas()) {
        if (area.key == settings.shiftSlider() || area.key == settings.noiseSlider())
            sliderTips << area.textId;
    }
    QCOMPARE(sliderTips, QList<int>({ 199, 200 }));
}

// A stored selection with no radio button of its own is shown as shuffled. The stored value is
// written back unchanged until that button is actually clicked.
void TrainingSettingsDialogTest::storedSelectionOutsideTheRangeStaysUntilClicked()
{
    m_model->client().setSyllableSelection(7);
    ScriptedDialogRunner runner;
    {
        TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
        QCOMPARE(settings.dialog().radioGroup(TrainingSettingsDialog::kShuffledId)->checkedId(),
                 TrainingSettingsDialog::kShuffledId);
        // With no script queued the run still reports acceptance, and the stored 7 survives.
        QVERIFY(settings.run());
        QCOMPARE(m_model->client().syllableSelection(), 7);
    }
    // The script is queued after the first dialog has closed, so only the second dialog plays it.
    // Return triggers the default button.
    runner.scripts << [](QDialog &dialog) {
        click(dialog, TrainingSettingsDialog::kShuffledId);
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    QVERIFY(settings.run());
    // Clicking shuffled writes its own value 1 in place of the stored 7.
    QCOMPARE(m_model->client().syllableSelection(), 1);
}

void TrainingSettingsDialogTest::okWritesEveryControlBackAndAbbrechenNothing()
{
    // Changes every control the dialog offers. The first run plays these changes and then cancels,
    // and the second run plays them and then accepts.
    const auto edit = [](QDialog &dialog) {
        auto &d = static_cast<TemplateDialog &>(dialog);
        click(dialog, TrainingSettingsDialog::kInOrderId);
        click(dialog, TrainingSettingsDialog::kRepeatId);
        click(dialog, TrainingSettingsDialog::kSingleId);
        click(dialog, TrainingSettingsDialog::kNoiseOnId);
        click(dialog, TrainingSettingsDialog::kNoiseContinuousId);
        click(dialog, TrainingSettingsDialog::kAdaptiveNoiseId);
        d.controlAs<QComboBox>(TrainingSettingsDialog::kNoiseTypeId)->setCurrentIndex(1);
        d.controlAs<QComboBox>(TrainingSettingsDialog::kMultipleId)->setCurrentIndex(2);
        // The sliders are told apart only by the order findChildren returns them: the shift slider
        // first, then the noise slider.
        auto *shift = d.findChildren<QSlider *>().value(0);
        auto *noise = d.findChildren<QSlider *>().value(1);
        shift->setFocus();
        QTest::keyClick(shift, Qt::Key_Home); // the left end: -5000 ms
        noise->setFocus();
        QTest::keyClick(noise, Qt::Key_Home); // the top end: the loudest, -3 dB
    };
    // A copy of the client before any edit, used to prove that the cancelled run changed nothing
    // and that a toggle flipped.
    const ORVA_Proband before = m_model->client();
    ScriptedDialogRunner runner;
    runner.scripts << [edit](QDialog &dialog) {
        edit(dialog);
        // Rejecting makes run return false, and the dialog must then write nothing back.
        dialog.reject();
    };
    {
        TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
        QVERIFY(!settings.run());
        QCOMPARE(m_model->client().repeat(), before.repeat());
        QCOMPARE(m_model->client().timeShift(), before.timeShift());
        QCOMPARE(m_model->client().noiseOn(), before.noiseOn());
        QCOMPARE(m_model->client().adaptiveNoise(), before.adaptiveNoise());
    }
    runner.scripts << [edit](QDialog &dialog) {
        edit(dialog);
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    QVERIFY(settings.run());
    const ORVA_Proband &client = m_model->client();
    // The in-order button writes 3, the repeat click inverts the old value, and the single button
    // writes displayMode false. The multiples index 2 comes back as 3 repetitions. The Home keys
    // give -5000 ms and -3 dB.
    QCOMPARE(client.syllableSelection(), 3);
    QCOMPARE(client.repeat(), !before.repeat());
    QCOMPARE(client.displayMode(), false);
    QCOMPARE(client.noiseOn(), true);
    QCOMPARE(client.noiseContinuous(), true);
    QCOMPARE(client.adaptiveNoise(), true);
    QCOMPARE(client.noiseType(), 1);
    QCOMPARE(client.repetitions(), 3);
    QCOMPARE(client.timeShift(), -5000);
    QCOMPARE(client.noiseLevel(), -3);
    // The list box was never touched, so the chosen list stays 0.
    QCOMPARE(client.chosenList(DE_DE), 0);
}

void TrainingSettingsDialogTest::randomFromAllDisablesTheListButKeepsItsMultiples()
{
    ScriptedDialogRunner runner;
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    // Shows the dialog so the clicks go to a live window, as in real use.
    settings.dialog().show();
    const QStringList multiples = entries(box(settings, TrainingSettingsDialog::kMultipleId));
    click(settings.dialog(), TrainingSettingsDialog::kRandomId);
    QVERIFY(!box(settings, TrainingSettingsDialog::kListBoxId)->isEnabled());
    QCOMPARE(entries(box(settings, TrainingSettingsDialog::kMultipleId)), multiples);
    // editedValues reports the state before OK; random from all is selection 2.
    QCOMPARE(settings.editedValues().selection, 2);
    click(settings.dialog(), TrainingSettingsDialog::kInOrderId);
    QVERIFY(box(settings, TrainingSettingsDialog::kListBoxId)->isEnabled());
}

void TrainingSettingsDialogTest::noiseControlsFollowTheNoiseSwitch()
{
    ScriptedDialogRunner runner;
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    settings.dialog().show();
    // The order of the four controls is continuous, noise type, level slider and adaptive. The
    // client built in init has noise off, so all four start disabled.
    const auto enabled = [&settings] {
        return QList<bool> {
            settings.dialog().control(TrainingSettingsDialog::kNoiseContinuousId)->isEnabled(),
            settings.dialog().control(TrainingSettingsDialog::kNoiseTypeId)->isEnabled(),
            settings.noiseSlider()->isEnabled(),
            settings.dialog().control(TrainingSettingsDialog::kAdaptiveNoiseId)->isEnabled(),
        };
    };
    QCOMPARE(enabled(), QList<bool>({ false, false, false, false }));
    click(settings.dialog(), TrainingSettingsDialog::kNoiseOnId);
    QCOMPARE(enabled(), QList<bool>({ true, true, true, true }));
}

void TrainingSettingsDialogTest::deletingTheChosenOwnListLeavesNothingSelected()
{
    SyllableList own;
    own.label = QStringLiteral("Mein");
    own.entries = { { QStringLiteral("ba") }, { QStringLiteral("pa") } };
    QVERIFY(m_model->material().addOwnTrainList(own));
    // addOwnTrainList assigns the id, so it is read back from the last list in the set.
    const int id = m_model->material().trainSyllableList().lists().last().id;
    m_model->client().setChosenList(DE_DE, id);

    ScriptedDialogRunner runner;
    runner.scripts << [](QDialog &dialog) {
        static_cast<TemplateDialog &>(dialog)
            .controlAs<QPushButton>(TrainingSettingsDialog::kDeleteId)
            ->click();
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    QCOMPARE(box(settings, TrainingSettingsDialog::kListBoxId)->currentText(),
             QStringLiteral("{ Mein } ba pa"));
    QVERIFY(settings.run());
    // After the delete no list is current. The multiples box keeps ten entries, each k × 0, shown
    // with "%2d" as " 0".
    QCOMPARE(box(settings, TrainingSettingsDialog::kListBoxId)->currentIndex(), -1);
    QCOMPARE(entries(box(settings, TrainingSettingsDialog::kMultipleId)),
             QStringList(10, QStringLiteral(" 0")));
    // The deleted list stays in the set but is marked inactive. The client's chosen list becomes
    // -1, while the repetitions keep their 5.
    QVERIFY(!m_model->material().trainSyllableList().byId(id)->active);
    QCOMPARE(m_model->client().chosenList(DE_DE), -1);
    QCOMPARE(m_model->client().repetitions(), 5);
}

void TrainingSettingsDialogTest::deletingABuiltInListChangesNothing()
{
    ScriptedDialogRunner runner;
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    // No run is needed here: the delete button is pressed on the dialog as built, with built-in
    // list 0 selected.
    const QStringList before = entries(box(settings, TrainingSettingsDialog::kListBoxId));
    settings.dialog().controlAs<QPushButton>(TrainingSettingsDialog::kDeleteId)->click();
    QCOMPARE(entries(box(settings, TrainingSettingsDialog::kListBoxId)), before);
    QCOMPARE(box(settings, TrainingSettingsDialog::kListBoxId)->currentIndex(), 0);
    // A built-in list stays active and selected, so the box and the set are unchanged.
    QVERIFY(m_model->material().trainSyllableList().byId(0)->active);
}

void TrainingSettingsDialogTest::countOutsideTheRangeOpensWithoutSelection()
{
    // 11 lies beyond the entries of the multiples box, so none is current when the dialog opens.
    m_model->client().setRepetitions(11);
    ScriptedDialogRunner runner;
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    QCOMPARE(box(settings, TrainingSettingsDialog::kMultipleId)->currentIndex(), -1);
    QVERIFY(settings.run());
    // Accepting with no multiple chosen writes 0 in place of the stored 11.
    QCOMPARE(m_model->client().repetitions(), 0); // the training start refuses it
}

void TrainingSettingsDialogTest::ownListMadeHereIsOfferedAndStaysAfterAbbrechen()
{
    ScriptedDialogRunner runner;
    QStringList offered;
    // The own-list button opens a second dialog through the same runner while the click is still
    // in progress. That dialog plays the next queued script (makeOwnList), so the list box read
    // afterwards already holds the new list.
    runner.scripts << [&offered](QDialog &dialog) {
        auto &d = static_cast<TemplateDialog &>(dialog);
        d.controlAs<QPushButton>(TrainingSettingsDialog::kOwnListId)->click();
        offered = entries(d.controlAs<QComboBox>(TrainingSettingsDialog::kListBoxId));
        dialog.reject();
    };
    runner.scripts << makeOwnList({ "ba", "pa", "ga" }, QStringLiteral("Mein1"), *m_model);
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    QVERIFY(!settings.run());
    // On failure the message shows all offered entries joined by '|'.
    QVERIFY2(offered.contains(QStringLiteral("{ Mein1 } ba pa ga")), qPrintable(offered.join('|')));
    const SyllableList &added = m_model->material().trainSyllableList().lists().last();
    QCOMPARE(added.displayText(), QStringLiteral("{ Mein1 } ba pa ga"));
    // The first own list made takes the first own id.
    QCOMPARE(added.id, SyllableListSet::kFirstOwnId);
    QCOMPARE(m_model->client().chosenList(DE_DE), 0); // Abbrechen wrote nothing back
}

void TrainingSettingsDialogTest::listPickedBeforeAnOwnListIsMadeStaysPicked()
{
    ScriptedDialogRunner runner;
    runner.scripts << [](QDialog &dialog) {
        auto &d = static_cast<TemplateDialog &>(dialog);
        // The second list is picked before the own list is made, and it must stay picked after the
        // list box is refilled.
        d.controlAs<QComboBox>(TrainingSettingsDialog::kListBoxId)->setCurrentIndex(1);
        d.controlAs<QPushButton>(TrainingSettingsDialog::kOwnListId)->click();
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    runner.scripts << makeOwnList({ "ba" }, QStringLiteral("Eins"), *m_model);
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    // The id is read from position 1 of the set, the same list the script picks by index 1.
    const int second = m_model->material().trainSyllableList().at(1).id;
    QVERIFY(settings.run());
    QCOMPARE(box(settings, TrainingSettingsDialog::kListBoxId)->currentIndex(), 1);
    QCOMPARE(m_model->client().chosenList(DE_DE), second);
    // The first multiples entry is 1 × the size of the picked list.
    QCOMPARE(box(settings, TrainingSettingsDialog::kMultipleId)->itemText(0),
             QString::asprintf("%2d", m_model->material().trainSyllableList().sizeOf(second)));
}

void TrainingSettingsDialogTest::movingASliderRepaintsOnlyItsLabelAndItself()
{
    ScriptedDialogRunner runner;
    // Noise is switched on so the noise slider is enabled and takes the key press.
    m_model->client().setNoiseOn(true);
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    settings.dialog().show();
    // The dialog must be exposed, or grab would not show what is painted on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&settings.dialog()));
    const QImage before = settings.dialog().grab().toImage();
    for (QSlider *slider : { settings.shiftSlider(), settings.noiseSlider() }) {
        slider->setFocus();
        // End moves the shift slider to its right end, +5000 ms, and the noise slider to the quiet
        // end, -30 dB.
        QTest::keyClick(slider, Qt::Key_End);
    }
    QCOMPARE(settings.editedValues().timeShift, 5000);
    QCOMPARE(settings.editedValues().noiseLevel, -30);
    const QImage after = settings.dialog().grab().toImage();
    // A pixel may change only inside the value labels or the two sliders; a change anywhere else
    // fails with its coordinates.
    QRegion allowed = settings.labelRegion();
    allowed += settings.shiftSlider()->geometry();
    allowed += settings.noiseSlider()->geometry();
    int changedInLabels = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            QVERIFY2(allowed.contains(QPoint(x, y)),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            if (settings.labelRegion().contains(QPoint(x, y)))
                ++changedInLabels;
        }
    }
    // Counted separately so that a label which never repaints cannot pass unnoticed.
    QVERIFY(changedInLabels > 0); // the new values are shown
}

void TrainingSettingsDialogTest::noiseSliderKeysAndWheelMoveTheThumbTheWayItIsDrawn_data()
{
    QTest::addColumn<int>("key"); ///< 0: the wheel
    QTest::addColumn<int>("wheelDelta");
    QTest::addColumn<bool>("up"); ///< the thumb moves up: louder, the loud end is at the top
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << false;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << true;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << false;
    // A positive angle delta of 120, one wheel notch, must move the thumb up and make the noise
    // louder, like Up and Page Up.
    QTest::newRow("wheel away") << 0 << 120 << true;
    QTest::newRow("wheel towards") << 0 << -120 << false;
}

void TrainingSettingsDialogTest::noiseSliderKeysAndWheelMoveTheThumbTheWayItIsDrawn()
{
    QFETCH(int, key);
    QFETCH(int, wheelDelta);
    QFETCH(bool, up);
    ScriptedDialogRunner runner;
    // Starting at -21 dB leaves room to move both louder and quieter.
    m_model->client().setNoiseOn(true);
    m_model->client().setNoiseLevel(-21);
    TrainingSettingsDialog settings(StringTable::german(), *m_model, runner);
    settings.dialog().show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings.dialog()));
    QSlider *slider = settings.noiseSlider();
    // Rebuilds the style option the way QSlider fills it and asks the style where it draws the
    // handle. The result is the handle centre's y, where smaller means higher on screen.
    const auto thumbY = [slider] {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Vertical;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        // As QSlider fills it: a vertical slider is drawn upside down unless inverted.
        option.upsideDown = !slider->invertedAppearance();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center()
            .y();
    };
    const int before = thumbY();
    slider->setFocus();
    if (key) {
        QTest::keyClick(slider, Qt::Key(key));
    } else {
        // The wheel event is placed at the slider's centre with a vertical angle delta, no pixel
        // delta and no inversion. sendEvent delivers it at once, so the value has changed by the
        // next line.
        const QPointF at = QRectF(slider->rect()).center();
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, wheelDelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    }
    const int level = settings.editedValues().noiseLevel;
    // Louder means a level above -21 dB, for example -20, and quieter means one below it.
    QVERIFY2(up ? level > -21 : level < -21, qPrintable(QString::number(level)));
    // The drawn thumb must move the same way: up means a smaller y.
    QVERIFY2(up ? thumbY() < before : thumbY() > before, "the thumb moves as the key says");
}

QTEST_MAIN(TrainingSettingsDialogTest)
#include "TrainingSettingsDialogTest.moc"
