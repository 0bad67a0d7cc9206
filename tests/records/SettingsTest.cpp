// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Settings.h"

#include "fakes/FileFaults.h"
#include "records/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

namespace {

// Defaults are set before reading, so any key that the bytes lack keeps its default value. This is
// what the rows expecting -40 or 3000 rely on.
Settings readText(const QByteArray &bytes)
{
    Settings settings;
    settings.setDefaults(QStringLiteral("/opt/orva"));
    TextFile file;
    file.openBytes(bytes);
    settings.read(file);
    return settings;
}

// Each 16-bit unit is appended in the chosen byte order after the matching mark. For example, 'A'
// (0x0041) becomes 41 00 in little endian and 00 41 in big endian.
QByteArray utf16WithMark(const QString &text, bool bigEndian = false)
{
    QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void writesItsFixedLayout();
    void savedSettingsReadBack();
    void readsValuesAfterTheirKeys_data();
    void readsValuesAfterTheirKeys();
    void readsUtf16WithMarkLikeItsOwnUtf8();
    void missingFileKeepsTheDefaults();
    void failedWriteKeepsThePreviousFile_data();
    void failedWriteKeepsThePreviousFile();
};

// The expected prefix pins the order of the keys and the values setDefaults gives, such as the
// data folder as the given folder plus /data and Threshold -40. After them come a blank line, the
// heading and a [Proband] section for the client. toText() ends lines with \n.
void SettingsTest::writesItsFixedLayout()
{
    Settings settings;
    settings.setDefaults(QStringLiteral("/opt/orva"));
    settings.client.setLastName(QStringLiteral("Meier"));
    const QString text = settings.toText();
    QVERIFY(text.startsWith(QStringLiteral("ORVA Version 3.1.31\n"
                                           "DataDirectory /opt/orva/data\n"
                                           "ExpLanguage 6\n"
                                           "Threshold -40\n"
                                           "WaitForDelay 3000\n"
                                           "TrainSaveMode 1\n"
                                           "PreTestSaveMode 1\n"
                                           "MainTestSaveMode 1\n"
                                           "TrainPrintMode 1\n"
                                           "PreTestPrintMode 1\n"
                                           "MainTestPrintMode 1\n"
                                           "DoIntro 1\n"
                                           "DoAudioIntro 1\n"
                                           "RecordAnswers 1\n"
                                           "\n"
                                           "Liste der Probanden\n"
                                           "\n"
                                           "[Proband]\n"
                                           "Name=Meier\n")));
}

// Every field is changed from its default, and the blank and the non-ASCII name check that the
// text survives a round trip through the file.
void SettingsTest::savedSettingsReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ORVA.ini"));
    Settings settings;
    settings.setDefaults(dir.path());
    settings.dataDirectory = QStringLiteral("/srv/Klienten Daten/ORVA");
    settings.expLanguage = 5;
    settings.threshold = 0;
    settings.mainTestPrintMode = 2;
    settings.doAudioIntro = false;
    settings.client.setLastName(QString::fromUtf8("Łukasiewicz"));
    settings.client.setRepetitions(7);
    QVERIFY(settings.write(path).ok());

    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // On disk the text starts with a UTF-8 mark and uses CRLF, unlike toText(). The data folder
    // follows its key after a single blank, even though it contains a blank itself.
    QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBFORVA Version 3.1.31\r\nDataDirectory /srv/"));

    Settings back;
    // Defaults of a different folder make sure the compared data folder can only have come from
    // the file.
    back.setDefaults(QStringLiteral("/elsewhere"));
    QVERIFY(back.read(path));
    QCOMPARE(back.dataDirectory, settings.dataDirectory);
    QCOMPARE(back.expLanguage, 5);
    QCOMPARE(back.threshold, 0);
    QCOMPARE(back.mainTestPrintMode, 2);
    QCOMPARE(back.doAudioIntro, false);
    // doIntro was never changed, so true here shows that an untouched field also reads back.
    QCOMPARE(back.doIntro, true);
    QCOMPARE(back.client.lastName().value_or(QString()), QString::fromUtf8("Łukasiewicz"));
    QCOMPARE(back.client.repetitions(), 7);
}

// Each row gives one line, the field it should set and the value expected. The rows show several
// rules. Any nonzero flag is on (5 reads as 1). Threshold is held between -90 and 0, so 50 gives 0
// and -400 gives -90. WaitForDelay is written but not read, so it stays 3000. A language other
// than the valid ones falls back to 6. A key with no value, or in another case, leaves the default
// in place.
void SettingsTest::readsValuesAfterTheirKeys_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");
    QTest::newRow("DoIntro 5 is on") << QByteArray("DoIntro 5") << "doIntro" << 1;
    QTest::newRow("DoAudioIntro 0 is off") << QByteArray("DoAudioIntro 0") << "doAudioIntro" << 0;
    QTest::newRow("RecordAnswers 0 is off")
        << QByteArray("RecordAnswers 0") << "recordAnswers" << 0;
    QTest::newRow("without RecordAnswers answers are recorded")
        << QByteArray("DoIntro 1") << "recordAnswers" << 1;
    // The character between key and value is skipped without being checked, so '=' works as well
    // as a blank.
    QTest::newRow("separator not checked") << QByteArray("Threshold=-20") << "threshold" << -20;
    QTest::newRow("leading blanks") << QByteArray("TrainSaveMode   2") << "trainSaveMode" << 2;
    QTest::newRow("key without value ignored") << QByteArray("Threshold") << "threshold" << -40;
    // A value without digits reads as 0 rather than keeping the default.
    QTest::newRow("no digits give 0") << QByteArray("PreTestSaveMode x") << "preTestSaveMode" << 0;
    QTest::newRow("threshold 0 is the top") << QByteArray("Threshold 0") << "threshold" << 0;
    QTest::newRow("threshold above the meter") << QByteArray("Threshold 50") << "threshold" << 0;
    QTest::newRow("threshold below the meter")
        << QByteArray("Threshold -400") << "threshold" << -90;
    QTest::newRow("WaitForDelay not read")
        << QByteArray("WaitForDelay 500") << "waitForDelay" << 3000;
    QTest::newRow("language from position 12") << QByteArray("ExpLanguage 4") << "expLanguage" << 4;
    QTest::newRow("language 6 is none") << QByteArray("ExpLanguage 6") << "expLanguage" << 6;
    QTest::newRow("unknown language is none") << QByteArray("ExpLanguage 99") << "expLanguage" << 6;
    QTest::newRow("negative language is none")
        << QByteArray("ExpLanguage -1") << "expLanguage" << 6;
    QTest::newRow("case of keys matters") << QByteArray("threshold -10") << "threshold" << -40;
}

void SettingsTest::readsValuesAfterTheirKeys()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, field);
    QFETCH(int, expected);
    // The line follows a version line, with CRLF endings as in a saved file.
    const Settings settings = readText("ORVA Version 3.1.31\r\n" + line + "\r\n");
    // Flags convert to 0 or 1, so every field can be compared as an int.
    const QMap<QString, int> values {
        { "doIntro", settings.doIntro },
        { "doAudioIntro", settings.doAudioIntro },
        { "recordAnswers", settings.recordAnswers },
        { "threshold", settings.threshold },
        { "trainSaveMode", settings.trainSaveMode },
        { "preTestSaveMode", settings.preTestSaveMode },
        { "waitForDelay", settings.waitForDelay },
        { "expLanguage", settings.expLanguage },
    };
    // -12345 matches no row, so a misspelt field name fails instead of passing by chance.
    QCOMPARE(values.value(field, -12345), expected);
}

// The same text, given CRLF endings and encoded as UTF-16 in both byte orders, must read exactly
// like the UTF-8 file.
void SettingsTest::readsUtf16WithMarkLikeItsOwnUtf8()
{
    Settings settings;
    settings.setDefaults(QStringLiteral("/opt/orva"));
    settings.dataDirectory = QString::fromUtf8("/daten/Übungen");
    settings.expLanguage = 2;
    settings.client.setLastName(QStringLiteral("Meier"));
    QString text = settings.toText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    for (const bool bigEndian : { false, true }) {
        const Settings back = readText(utf16WithMark(text, bigEndian));
        QCOMPARE(back.dataDirectory, settings.dataDirectory);
        QCOMPARE(back.expLanguage, 2);
        QCOMPARE(back.client.lastName().value_or(QString()), QStringLiteral("Meier"));
        // A set language takes precedence over the argument (0 gives 2). With language 6, none of
        // the valid ones, the argument is passed through (4 gives 4).
        QCOMPARE(back.materialLanguage(0), 2);
    }
    QCOMPARE(readText("ExpLanguage 6\n").materialLanguage(4), 4);
}

void SettingsTest::missingFileKeepsTheDefaults()
{
    Settings settings;
    settings.setDefaults(QStringLiteral("/opt/orva"));
    // read() returns false for a missing file and changes nothing.
    QVERIFY(!settings.read(QStringLiteral("/nonexistent/bin/ORVA.ini")));
    QCOMPARE(settings.dataDirectory, QStringLiteral("/opt/orva/data"));
    QCOMPARE(settings.threshold, -40);

    // "/" plus kMaxDataDirectoryChars letters is one character over the limit, so the value is
    // ignored and the default stays.
    const Settings longDirectory =
        readText("DataDirectory /" + QByteArray(Settings::kMaxDataDirectoryChars, 'x') + "\n");
    QCOMPARE(longDirectory.dataDirectory, QStringLiteral("/opt/orva/data"));
}

void SettingsTest::failedWriteKeepsThePreviousFile_data()
{
    // The rows, with the columns step and error, come from the shared test helper.
    test::addFailingStepsAfterTheOpen();
}

void SettingsTest::failedWriteKeepsThePreviousFile()
{
    QFETCH(int, step);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ORVA.ini"));
    // This is what the file holds before the save that is made to fail. The helper expects it to
    // be unchanged afterwards.
    const QByteArray previous =
        "\xEF\xBB\xBFORVA Version 3.1.31\r\nDataDirectory /srv/orva/data\r\nThreshold -33\r\n";
    Settings settings;
    settings.setDefaults(QStringLiteral("/opt/orva"));
    settings.threshold = -25;
    // The helper makes the save fail at the given step with the given error. An empty result means
    // everything it checked held. The non-empty text explains what did not.
    const QString problem = test::failedSaveProblem(path, previous, AtomicFileWriter::Step(step),
                                                    error, [&] { return settings.write(path); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A save into a folder that does not exist must not report success.
    QVERIFY(!settings.write(QStringLiteral("/nonexistent/bin/ORVA.ini")).ok());
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
