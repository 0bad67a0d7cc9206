// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of every dialog in German and English, kept as artefacts of the build for review.
#include "dialogs/AboutDialog.h"
#include "dialogs/AudioSetupDialog.h"
#include "dialogs/ClientDatabaseDialog.h"
#include "dialogs/FirstStepsDialog.h"
#include "dialogs/InstructionDialog.h"
#include "dialogs/LanguageDialog.h"
#include "dialogs/NoticeDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/OwnSyllableListDialog.h"
#include "dialogs/QS_ListControl.h"
#include "dialogs/TrainingSettingsDialog.h"
#include "engine/ClientDatabase.h"
#include "engine/ORVA_Experiment.h"
#include "fakes/ScriptedDialogRunner.h"
#include "records/ClientList.h"
#include "support/Languages.h"
#include "support/StringTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

using namespace orva;

namespace {

/// Shows `dialog`, writes its picture to "<artefacts>/dialog-<name>-<code>.png" and returns it.
QImage screenshot(TemplateDialog &dialog, const QString &name, const QString &code)
{
    // The dialog is shown and the test waits until it is exposed. If the window never appears, an
    // empty image comes back, and the caller's isNull check then fails under the dialog's name.
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return QImage();
    // grab() renders the dialog and its child widgets in device pixels. That is why the caller
    // divides the image size by devicePixelRatio before comparing it with the dialog size.
    const QImage image = dialog.grab().toImage();
    // ORVA_ARTEFACTS_DIR is joined with the literal at compile time. For example, name "about"
    // gives "dialog-about-<code>.png" in that directory, and each language row writes its own
    // file.
    const QString path = QStringLiteral(ORVA_ARTEFACTS_DIR "/dialog-%1-%2.png").arg(name, code);
    // A failed save also returns a null image, and the dialog then stays shown. The dialog is
    // hidden only after a successful save.
    if (!image.save(path))
        return QImage();
    dialog.hide();
    return image;
}

/// Every text the dialog shows that the tables lack ("#dialog.143.warning").
QStringList missingTexts(const TemplateDialog &dialog)
{
    // A shown text that starts with '#' counts as a key the string table could not resolve.
    QStringList missing;
    // findChildren searches recursively, so labels inside group boxes or layouts are checked too.
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().startsWith(u'#'))
            missing << label->text();
    }
    // QAbstractButton covers push, radio and check buttons alike.
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (button->text().startsWith(u'#'))
            missing << button->text();
    }
    // The title is not a child widget, so it is checked on its own.
    if (dialog.windowTitle().startsWith(u'#'))
        missing << dialog.windowTitle();
    return missing;
}

} // namespace

class DialogScreenshotsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDialogInGermanAndEnglish_data();
    void everyDialogInGermanAndEnglish();
    void everyWizardStepInGermanAndEnglish_data() { everyDialogInGermanAndEnglish_data(); }
    void everyWizardStepInGermanAndEnglish();
};

void DialogScreenshotsTest::initTestCase()
{
    // The icon is set for the whole application, so every dialog title in the pictures carries it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(ORVA_RESOURCES_DIR "/bitmaps/icon.svg")));
    // mkpath creates missing parent folders and also succeeds when the folder already exists.
    // Without it, each screenshot save would fail.
    QVERIFY(QDir().mkpath(QStringLiteral(ORVA_ARTEFACTS_DIR)));
}

void DialogScreenshotsTest::everyDialogInGermanAndEnglish_data()
{
    // Each row passes a language index to languageCode(). Index 0 gives the German pictures and
    // index 2 the English ones.
    QTest::addColumn<int>("language");
    QTest::newRow("de_de") << 0;
    QTest::newRow("en_uk") << 2;
}

void DialogScreenshotsTest::everyDialogInGermanAndEnglish()
{
    QFETCH(int, language);
    // The language code picks both the string file and the picture file names.
    const QString code = languageCode(language);
    const Result<StringTable> loaded =
        StringTable::load(QStringLiteral(ORVA_RESOURCES_DIR "/strings/%1.txt").arg(code));
    // A table that fails to load ends the row and shows the loader's error text.
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    const StringTable &strings = loaded.value();

    OptionValues options;
    // Only the fields set here differ from a default OptionValues. The directory is a fixed path,
    // so the picture does not depend on the machine that runs the build.
    options.trainPrintMode = 2;
    options.preTestSaveMode = 0;
    options.dataDirectory = QStringLiteral("/home/orva/ORVA/data");

    AboutDialog about(strings);
    FirstStepsDialog firstSteps(strings);
    LanguageDialog languageDialog(strings, 0);
    NoticeDialog notice(strings, 145);
    OptionsDialog optionsDialog(strings, options);
    // The lambda reports how much of the recording has been played. The dialog takes it as a
    // fraction from 0 to 1.
    InstructionDialog instruction(strings, [] { return 0.4; }); // 40 % of the recording played

    // The training material of the name tables, with one own list, noise on and a shift.
    ORVA_Experiment model;
    // The material is German in both rows; only the dialog texts follow the row's language.
    model.setLanguage(DE_DE, false, false);
    model.material().createSyllableLists();
    SyllableList own;
    own.label = QStringLiteral("Mein1");
    own.entries = { { QStringLiteral("ba") }, { QStringLiteral("pa") }, { QStringLiteral("ga") } };
    QVERIFY(model.material().addOwnTrainList(own));
    model.client().setNoiseOn(true);
    model.client().setTimeShift(-1500);
    model.client().setNoiseLevel(-12);
    test::ScriptedDialogRunner runner;
    TrainingSettingsDialog training(strings, model, runner);
    OwnSyllableListDialog ownList(strings, model, runner);
    // Each pass selects one syllable cell and then presses Take over. Step 0 takes ba, step 1 pa
    // and step 2 ga, so the own list shows those three in that order.
    for (int step = 0; step < 3; ++step) {
        // The dialog must be shown first so the grid has its laid-out size before the cell
        // coordinates are computed.
        ownList.dialog().show();
        QWidget *grid = ownList.dialog().control(OwnSyllableListDialog::kGridId);
        // The grid has ten cells per row, and the row count is size / 10 + 1. For example, 25
        // syllables give 3 rows.
        const int rows = int(model.material().trainStock().size()) / 10 + 1;
        const int index = model.material().findInTrainStock(step == 1       ? QStringLiteral("pa")
                                                                : step == 2 ? QStringLiteral("ga")
                                                                            : QStringLiteral("ba"));
        // The click lands 4 px inside the cell's top-left corner. For example, index 13 is column
        // 3, row 1.
        QTest::mouseClick(grid, Qt::LeftButton, {},
                          QPoint(grid->width() / 10 * (index % 10) + 4,
                                 grid->height() / rows * (index / 10) + 4));
        ownList.dialog().controlAs<QPushButton>(OwnSyllableListDialog::kTakeOverId)->click();
    }

    ClientList clients;
    for (int i = 0; i < 6; ++i) {
        ORVA_Proband run;
        // value(i % n) cycles through the lists, so the six runs mix last names, first names,
        // birthdays and run kinds 1 to 3.
        run.setLastName(QStringList({ "Meier", "Fe", "Bach", "Ohm" }).value(i % 4));
        run.setFirstName(QStringList({ "Anna", "Ida", "Max" }).value(i % 3));
        run.birthday() = ORVA_Date(3 + i, 4, 2012 + i % 4);
        run.runDate() = ORVA_Date(17, 5, 2024, 8 + i, 5 * i);
        run.setRunKind(1 + i % 3);
        clients.addRun(run);
    }
    // The clients are sorted before the database reads them, so the list order in the picture is
    // the sorted one.
    clients.sortClients();
    ClientDatabase database(clients, strings, language);
    ClientDatabaseDialog databaseDialog(strings, database, runner, nullptr);
    // The first client clicked; the lists stay filled for the picture.
    runner.scripts << [&databaseDialog](QDialog &) {
        QS_ListControl &list = databaseDialog.clients();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.topLevelItem(0)).center());
    };
    // run() returns after the script, but the dialog object lives on, so it can still be
    // photographed below.
    databaseDialog.run();
    // The first element of each pair becomes the name part of the picture file.
    const std::pair<QString, TemplateDialog *> dialogs[] = {
        { QStringLiteral("about"), &about.dialog() },
        { QStringLiteral("first-steps"), &firstSteps.dialog() },
        { QStringLiteral("instruction"), &instruction },
        { QStringLiteral("language"), &languageDialog.dialog() },
        { QStringLiteral("notice"), &notice.dialog() },
        { QStringLiteral("options"), &optionsDialog.dialog() },
        { QStringLiteral("training-settings"), &training.dialog() },
        { QStringLiteral("own-syllable-list"), &ownList.dialog() },
        { QStringLiteral("client-database"), &databaseDialog.dialog() },
    };
    for (const auto &[name, dialog] : dialogs) {
        // The failure message names the dialog and lists every unresolved key found in it.
        QVERIFY2(missingTexts(*dialog).isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + missingTexts(*dialog).join(u' ')));
        const QImage image = screenshot(*dialog, name, code);
        QVERIFY2(!image.isNull(), qPrintable(name));
        // Dividing by the pixel ratio compares logical sizes, so the picture covers the whole
        // dialog on high-DPI screens too.
        QCOMPARE(image.size() / image.devicePixelRatio(), dialog->size());
    }
}

void DialogScreenshotsTest::everyWizardStepInGermanAndEnglish()
{
    QFETCH(int, language);
    const QString code = languageCode(language);
    const Result<StringTable> loaded =
        StringTable::load(QStringLiteral(ORVA_RESOURCES_DIR "/strings/%1.txt").arg(code));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    // The wizard gets the same table and language index as the dialogs above.
    AudioSetupDialog wizard(loaded.value(), language, AudioSetupDialog::Handlers());
    const QList<AudioSetupWizard::Step> &steps = AudioSetupWizard::steps();
    // Every step is shown on the same wizard in list order. The step index numbers the file, for
    // example audio-setup-step0.
    for (int index = 0; index < steps.size(); ++index) {
        wizard.showStep(steps.at(index));
        const QString name = QStringLiteral("audio-setup-step%1").arg(index);
        QVERIFY2(missingTexts(wizard).isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + missingTexts(wizard).join(u' ')));
        const QImage image = screenshot(wizard, name, code);
        QVERIFY2(!image.isNull(), qPrintable(name));
    }
}

// QTEST_MAIN creates the QApplication that widgets need and runs the slots in order. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DialogScreenshotsTest)
#include "DialogScreenshotsTest.moc"
