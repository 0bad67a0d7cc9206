// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ORVA_Proband.h"

#include "records/LineSource.h"

#include <QTest>
#include <QTextStream>

using namespace orva;

class ORVA_ProbandTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesDates_data();
    void parsesDates();
    void displaysDatesPerLanguage_data();
    void displaysDatesPerLanguage();
    void comparesDatesIgnoringTheTimeForEquality();
    void answerWindowFollowsTheTimeShift_data();
    void answerWindowFollowsTheTimeShift();
    void writesTheSectionInItsFixedOrder();
    void writerOmitsMissingNames();
    void readsWhatItWrote();
    void readsValuesByKeyPrefix();
    void readingStopsAtTheNextSectionAndHandsItBack();
    void readingFailsOnKeysOrHeadersBeforeTheSection_data();
    void readingFailsOnKeysOrHeadersBeforeTheSection();
    void readingSurvivesHostileValues();
    void valuesOutsideTheSettingsRangeAreKeptAsStored_data();
    void valuesOutsideTheSettingsRangeAreKeptAsStored();
    void clientsSortByNameThenBirthday();
    void clientsAreEqualByNamesAndBirthday();
    void adaptiveNoiseKeyLeavesOlderReadersAsBefore();
};

// Each row starts from a date preset to 1.1.2000 07:09 (see the slot below). Any field the parser
// leaves alone therefore shows up as its preset value, and a date without a time part keeps hour 7
// and minute 9.
void ORVA_ProbandTest::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("expected"); // day, month, year, hour, minute
    QTest::newRow("day first") << "05.03.2011" << 0 << QList<int>({ 5, 3, 2011, 7, 9 });
    // With order 1 the first number is the month, so "03/05/2011" gives the same day 5 and month 3
    // as the day-first row above.
    QTest::newRow("month first") << "03/05/2011" << 1 << QList<int>({ 5, 3, 2011, 7, 9 });
    QTest::newRow("with time") << "14.02.2019 09:30" << 0 << QList<int>({ 14, 2, 2019, 9, 30 });
    // Underscores are accepted as separators, like '.' and '/'.
    QTest::newRow("underscores") << "05_03_2011" << 0 << QList<int>({ 5, 3, 2011, 7, 9 });
    // An unpadded date leaves every field at its preset, even day, month and year. The parser
    // rejects such text as a whole rather than reading part of it.
    QTest::newRow("nine characters ignored") << "5.3.2011" << 0 << QList<int>({ 1, 1, 2000, 7, 9 });
    // Letters in digit positions give 0 instead of rejecting the text. The time is untouched
    // because the text has no time part.
    QTest::newRow("letters read as 0") << "ab.cd.efgh" << 0 << QList<int>({ 0, 0, 0, 7, 9 });
    // The parser does no calendar check: 31 February is stored as written.
    QTest::newRow("impossible kept") << "31.02.2019" << 0 << QList<int>({ 31, 2, 2019, 7, 9 });
    // Trailing text after a complete date and time is ignored, however long it is.
    QTest::newRow("very long") << QString("01.02.2003 04:05") + QString(5000, 'x') << 0
                               << QList<int>({ 1, 2, 2003, 4, 5 });
}

void ORVA_ProbandTest::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(int, order);
    QFETCH(QList<int>, expected);
    // The order column is cast to ORVA_Date::Order; 0 is day first and 1 is month first, as the
    // rows show.
    ORVA_Date date(1, 1, 2000, 7, 9);
    date.parse(text, static_cast<ORVA_Date::Order>(order));
    QCOMPARE(QList<int>({ date.day, date.month, date.year, date.hour, date.minute }), expected);
}

void ORVA_ProbandTest::displaysDatesPerLanguage_data()
{
    // Language indices 0 to 5 stand for de_de, en_us, en_uk, es_es, fr_fr and pl_pl, in that
    // order. "invalid" is the placeholder pattern shown in that language when the date cannot be
    // displayed.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("valid");
    QTest::addColumn<QString>("invalid");
    QTest::addColumn<QString>("separator");
    QTest::newRow("de_de") << 0 << "05.03.2011"
                           << "tt.mm.jjjj"
                           << ".";
    QTest::newRow("en_us") << 1 << "03/05/2011"
                           << "mm/dd/yyyy"
                           << "/";
    QTest::newRow("en_uk") << 2 << "05/03/2011"
                           << "dd/mm/yyyy"
                           << "/";
    QTest::newRow("es_es") << 3 << "05/03/2011"
                           << "dd/mm/yyyy"
                           << "/";
    QTest::newRow("fr_fr") << 4 << "05.03.2011"
                           << "jj.mm.aaaa"
                           << ".";
    QTest::newRow("pl_pl") << 5 << "05.03.2011"
                           << "tt.mm.jjjj"
                           << ".";
}

void ORVA_ProbandTest::displaysDatesPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, valid);
    QFETCH(QString, invalid);
    QFETCH(QString, separator);
    // Day 0 and the year 1900 both produce the placeholder, so displayText rejects either one.
    QCOMPARE(ORVA_Date(5, 3, 2011).displayText(language), valid);
    QCOMPARE(ORVA_Date(0, 3, 2011).displayText(language), invalid);
    QCOMPARE(ORVA_Date(5, 3, 1900).displayText(language), invalid);
    QCOMPARE(ORVA_Date::separator(language), separator);
    // timeText does not depend on the language: it gives zero-padded hour and minute followed by
    // "h".
    QCOMPARE(ORVA_Date(5, 3, 2011, 9, 5).timeText(), QStringLiteral("09:05h"));
}

void ORVA_ProbandTest::comparesDatesIgnoringTheTimeForEquality()
{
    // The same day at 08:00 and 20:00. Equality and less ignore the time, while the greater check
    // takes it into account.
    const ORVA_Date morning(5, 3, 2011, 8, 0);
    const ORVA_Date evening(5, 3, 2011, 20, 0);
    QVERIFY(morning == evening);
    // evening > morning holds even though the two compare equal.
    QVERIFY(evening > morning);
    QVERIFY(!(morning < evening)); // less ignores the time of day
    // This holds through equality, since the dates are the same day.
    QVERIFY(morning >= evening);
    QVERIFY(ORVA_Date(1, 1, 2010) < ORVA_Date(5, 3, 2011));
    QVERIFY(ORVA_Date(31, 12, 2011) > ORVA_Date(1, 1, 2011));
    QVERIFY(ORVA_Date(1, 2, 2011) <= ORVA_Date(1, 2, 2011));
}

void ORVA_ProbandTest::answerWindowFollowsTheTimeShift_data()
{
    // The rows fix the mapping from time shift to answer window. For example, 2000 still gives
    // 3000 while 2001 already gives 4000, and -2500 gives 4000.
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("window");
    QTest::newRow("0") << 0 << 2000;
    QTest::newRow("-1000") << -1000 << 2000;
    QTest::newRow("1500") << 1500 << 3000;
    QTest::newRow("2000") << 2000 << 3000;
    QTest::newRow("2001") << 2001 << 4000;
    QTest::newRow("-2500") << -2500 << 4000;
    QTest::newRow("-3000") << -3000 << 4000;
    QTest::newRow("-5000") << -5000 << 6000;
    // The shift is limited to -5000 before the window is computed, so the most negative int gives
    // the same 6000 as -5000.
    QTest::newRow("most negative, limited to -5000") << std::numeric_limits<int>::min() << 6000;
}

void ORVA_ProbandTest::answerWindowFollowsTheTimeShift()
{
    QFETCH(int, shift);
    QFETCH(int, window);
    ORVA_Proband client;
    // setTimeShift stores the value as given; answerWindow applies the limit when it computes the
    // window.
    client.setTimeShift(shift);
    QCOMPARE(client.answerWindow(), window);
}

namespace {

// Serializes a client's section into a string so its exact text can be compared.
QString written(const ORVA_Proband &client)
{
    QString text;
    QTextStream out(&text);
    client.write(out);
    // Flushing moves everything the stream still buffers into text before it is returned.
    out.flush();
    return text;
}

// A fixture with last name, first name, birthday and run date set. Every other field keeps its
// default, which gives the default lines expected below.
ORVA_Proband annaMeier()
{
    ORVA_Proband client;
    client.setLastName(QStringLiteral("Meier"));
    client.setFirstName(QStringLiteral("Anna"));
    // birthday() and runDate() return references, so assigning to them changes the client in
    // place.
    client.birthday() = ORVA_Date(5, 3, 2011);
    client.runDate() = ORVA_Date(14, 2, 2019, 9, 30);
    return client;
}

} // namespace

void ORVA_ProbandTest::writesTheSectionInItsFixedOrder()
{
    // The keys always come in this order. The Silbenliste lines run DE_DE, EN_UK, EN_US, ES_ES,
    // PL_PL, FR_FR, which is not the order of the language indices 0 to 5. The defaults seen here
    // are Zeitdifferenz 0, Rauschpegel -15, Silbenauswahl 1, Wiederholungen 5, Wiederholen 1 and
    // Anzeigemodus 1.
    QCOMPARE(written(annaMeier()),
             QStringLiteral("[Proband]\nName=Meier\nVorname=Anna\nGeburtstag=05.03.2011\n"
                            "Versuchsdatum=14.02.2019 09:30\nZeitdifferenz=0\nRauschpegel=-15\n"
                            "Silbenauswahl=1\nSilbenliste DE_DE=0\nSilbenliste EN_UK=0\n"
                            "Silbenliste EN_US=0\nSilbenliste ES_ES=0\nSilbenliste PL_PL=0\n"
                            "Silbenliste FR_FR=0\nWiederholungen=5\nWiederholen=1\n"
                            "Mit Rauschen=0\nRauschen dauerhaft=0\nAnzeigemodus=1\nRauschart=0\n"));
}

void ORVA_ProbandTest::writerOmitsMissingNames()
{
    // An empty "Name=" value is read as no last name at all, not as an empty one.
    StringLineSource source = StringLineSource::fromText("[Proband]\nName=\nVorname=Jo\n");
    ORVA_Proband client;
    QVERIFY(client.read(source));
    QVERIFY(!client.lastName());
    const QString text = written(client);
    // Without a last name the writer drops the Name line entirely, while the Vorname line is still
    // written.
    QVERIFY(!text.contains(QLatin1String("\nName=")));
    QVERIFY(text.contains(QLatin1String("\nVorname=Jo\n")));
}

void ORVA_ProbandTest::readsWhatItWrote()
{
    ORVA_Proband original = annaMeier();
    // A first name with non-ASCII letters checks that characters survive writing and reading.
    original.setFirstName(QStringLiteral("Zoë Łucja"));
    original.setTimeShift(-2500);
    original.setNoiseLevel(-27);
    original.setSyllableSelection(3);
    // Each language gets a distinct list number (1, 11, 21, ... 51), so a mix-up between languages
    // would show. Language 1 gets 11, which is checked below.
    for (int language = 0; language < 6; ++language)
        original.setChosenList(language, 10 * language + 1);
    original.setRepetitions(7);
    original.setRepeat(false);
    original.setNoiseOn(true);
    original.setNoiseContinuous(true);
    original.setDisplayMode(false);
    original.setNoiseType(1);

    StringLineSource source = StringLineSource::fromText(written(original));
    ORVA_Proband copy;
    QVERIFY(copy.read(source));
    QCOMPARE(written(copy), written(original));
    // The shift -2500 gives the window 4000. The hour 9 comes from the run date set in annaMeier,
    // so the time of day survives the round trip.
    QCOMPARE(copy.answerWindow(), 4000);
    QCOMPARE(copy.runDate().hour, 9);
    QCOMPARE(copy.chosenList(1), 11);
}

void ORVA_ProbandTest::readsValuesByKeyPrefix()
{
    // The text uses CRLF line ends and puts keys out of order. "12xyz" reads as 12 and "abc" as 0.
    // The unknown line is skipped, and "Name=Meier " keeps its trailing space.
    StringLineSource source = StringLineSource::fromText(
        "[Proband]\r\nWiederholungen=3\r\nZeitdifferenz=-3000\r\nGeburtstag=5.3.2011\r\n"
        "Silbenliste PL_PL=12xyz\r\nRauschpegel=abc\r\nunknown line\r\nName=Meier \r\n");
    ORVA_Proband client;
    // Repeat is set to false first, so the check below shows the Wiederholungen line did not set
    // it.
    client.setRepeat(false);
    QVERIFY(client.read(source));
    QCOMPARE(client.repetitions(), 3);
    QCOMPARE(client.repeat(), false); // "Wiederholungen" is not "Wiederholen"
    QCOMPARE(client.answerWindow(), 4000);
    QCOMPARE(client.birthday(), ORVA_Date()); // nine characters are ignored
    QCOMPARE(client.chosenList(5), 12);
    QCOMPARE(client.noiseLevel(), 0); // "abc" reads 0
    // The value after '=' is taken verbatim, trailing space included.
    QCOMPARE(client.lastName(), std::optional<QString>(QStringLiteral("Meier ")));
}

void ORVA_ProbandTest::readingStopsAtTheNextSectionAndHandsItBack()
{
    // Reading ends at the next header, and that header line goes back to the source: the next
    // readLine returns "[Comment]".
    StringLineSource source =
        StringLineSource::fromText("[Proband]\nName=Meier\n[Comment]\nText\n");
    ORVA_Proband client;
    QVERIFY(client.read(source));
    QString line;
    QVERIFY(source.readLine(line));
    QCOMPARE(line, QStringLiteral("[Comment]"));
}

void ORVA_ProbandTest::readingFailsOnKeysOrHeadersBeforeTheSection_data()
{
    QTest::addColumn<QString>("text");
    // read returns false unless [Proband] is the first line it meets, whether the line before it
    // is another header or a key.
    QTest::newRow("header first") << "[Intro]\n[Proband]\nName=X\n";
    QTest::newRow("key first") << "Name=X\n[Proband]\n";
}

void ORVA_ProbandTest::readingFailsOnKeysOrHeadersBeforeTheSection()
{
    QFETCH(QString, text);
    StringLineSource source = StringLineSource::fromText(text);
    ORVA_Proband client;
    QVERIFY(!client.read(source));
}

void ORVA_ProbandTest::readingSurvivesHostileValues()
{
    // A 20-digit count, the smallest int as shift, a 100000-digit run date and a 5000-character
    // name.
    StringLineSource source = StringLineSource::fromText(
        "[Proband]\nWiederholungen=99999999999999999999\nZeitdifferenz=-2147483648\n"
        "Versuchsdatum="
        + QString(100000, '9') + "\nName=" + QString(5000, 'a') + "\n");
    ORVA_Proband client;
    QVERIFY(client.read(source));
    QCOMPARE(client.repetitions(), 2147483647);
    // The 20-digit count saturates to the largest int. The 5 subtracted is the length of "Name=",
    // which takes up part of the cut line.
    QCOMPARE(client.lastName()->size(), 1023 - 5); // lines are cut at 1023 characters
}

void ORVA_ProbandTest::valuesOutsideTheSettingsRangeAreKeptAsStored_data()
{
    // The file's values are kept as stored. usableTimeShift and usableNoiseLevel apply the limits
    // only when the values are used. The rows pin the time shift to -5000..5000 and the noise
    // level to -100..-3.
    QTest::addColumn<int>("timeShift");
    QTest::addColumn<int>("noiseLevel");
    QTest::addColumn<int>("usedTimeShift");
    QTest::addColumn<int>("usedNoiseLevel");
    QTest::newRow("in range") << -3000 << -20 << -3000 << -20;
    QTest::newRow("limits") << 5000 << -3 << 5000 << -3;
    QTest::newRow("quieter than the settings") << 0 << -40 << 0 << -40;
    // 40 is cut to -3, while -40 on the row above passes unchanged, so the usable range is wider
    // than the quiet limit of the settings.
    QTest::newRow("positive noise would amplify") << 0 << 40 << 0 << -3;
    QTest::newRow("largest int") << 2147483647 << 2147483647 << 5000 << -3;
    QTest::newRow("smallest int") << -2147483647 - 1 << -2147483647 - 1 << -5000 << -100;
    QTest::newRow("too early, silent") << -5001 << -100 << -5000 << -100;
}

void ORVA_ProbandTest::valuesOutsideTheSettingsRangeAreKeptAsStored()
{
    QFETCH(int, timeShift);
    QFETCH(int, noiseLevel);
    QFETCH(int, usedTimeShift);
    QFETCH(int, usedNoiseLevel);
    // The first arg fills %1 and the second fills %2.
    const QString stored = QStringLiteral("[Proband]\nZeitdifferenz=%1\nRauschpegel=%2\n")
                               .arg(timeShift)
                               .arg(noiseLevel);
    StringLineSource source = StringLineSource::fromText(stored);
    ORVA_Proband client;
    QVERIFY(client.read(source));
    QCOMPARE(client.timeShift(), timeShift);
    QCOMPARE(client.noiseLevel(), noiseLevel);
    // Read and written again, the file says what it said.
    const QString text = written(client);
    QVERIFY2(text.contains(QStringLiteral("Zeitdifferenz=%1\n").arg(timeShift)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Rauschpegel=%1\n").arg(noiseLevel)), qPrintable(text));
    // The limits belong to where the values are used.
    QCOMPARE(ORVA_Proband::usableTimeShift(client.timeShift()), usedTimeShift);
    QCOMPARE(ORVA_Proband::usableNoiseLevel(client.noiseLevel()), usedNoiseLevel);
    // answerWindow is computed from the limited shift, so a stored largest int gives the window
    // for 5000.
    QCOMPARE(client.answerWindow(), ORVA_Proband::answerWindowFor(usedTimeShift));
}

// Clients sort by last name first, then by birthday, and only then by run date.
void ORVA_ProbandTest::clientsSortByNameThenBirthday()
{
    ORVA_Proband older = annaMeier();
    older.birthday() = ORVA_Date(1, 1, 2010);
    older.runDate() = ORVA_Date(1, 1, 2024);
    ORVA_Proband younger = annaMeier();
    younger.runDate() = ORVA_Date(1, 1, 2015);
    // The older client sorts first despite its later run date (2024 against 2015), so the birthday
    // outranks the run date.
    QVERIFY(ORVA_Proband::less(older, younger));
    QVERIFY(!ORVA_Proband::less(younger, older));

    // A client with no last name sorts after one with a name.
    ORVA_Proband nameless;
    QVERIFY(ORVA_Proband::less(younger, nameless)); // a name sorts first
    QVERIFY(!ORVA_Proband::less(nameless, younger));
    ORVA_Proband adam = annaMeier();
    adam.setLastName(QStringLiteral("Adam"));
    // "Adam" comes before "Meier" whatever the birthdays are.
    QVERIFY(ORVA_Proband::less(adam, older));
    ORVA_Proband later = annaMeier();
    later.runDate() = ORVA_Date(15, 2, 2019);
    // These two differ only in run date: 14.2.2019 comes before 15.2.2019.
    QVERIFY(ORVA_Proband::less(annaMeier(), later));
}

void ORVA_ProbandTest::clientsAreEqualByNamesAndBirthday()
{
    // Run date and repetitions play no part in equality; only the names and the birthday do.
    ORVA_Proband a = annaMeier();
    ORVA_Proband b = annaMeier();
    b.runDate() = ORVA_Date(1, 1, 2001);
    b.setRepetitions(9);
    QVERIFY(ORVA_Proband::equal(a, b));
    // One client without a first name differs from one with it. Clearing it on both sides makes
    // them equal again.
    b.setFirstName(QString());
    QVERIFY(!ORVA_Proband::equal(a, b));
    a.setFirstName(QString());
    QVERIFY(ORVA_Proband::equal(a, b));
}

void ORVA_ProbandTest::adaptiveNoiseKeyLeavesOlderReadersAsBefore()
{
    ORVA_Proband client;
    client.setLastName(QStringLiteral("Meier"));
    client.setNoiseOn(true);
    client.setNoiseLevel(-12);
    // Each stream lives in its own block, so its destructor has flushed everything into the string
    // before the string is used.
    QString without;
    {
        QTextStream out(&without);
        client.write(out);
    }
    // The section is written once without and once with adaptive noise so the two texts can be
    // compared.
    client.setAdaptiveNoise(true);
    QString with;
    {
        QTextStream out(&with);
        client.write(out);
    }
    // A client without it writes exactly the section of older versions.
    QVERIFY(!without.contains(QStringLiteral("anpassen")));
    QCOMPARE(with, without + QString::fromUtf8("Störpegel anpassen=1\n"));

    // Older readers match keys by prefix: no older key may begin the new line, nor the new key
    // an older one.
    const QStringList olderKeys = { "Name",
                                    "Vorname",
                                    "Geburtstag",
                                    "Versuchsdatum",
                                    "Zeitdifferenz",
                                    "Rauschpegel",
                                    "Silbenauswahl",
                                    "Silbenliste EN_US",
                                    "Silbenliste PL_PL",
                                    "Silbenliste FR_FR",
                                    "Silbenliste DE_DE",
                                    "Silbenliste EN_UK",
                                    "Silbenliste ES_ES",
                                    "Wiederholungen",
                                    "Wiederholen",
                                    "Mit Rauschen",
                                    "Rauschen dauerhaft",
                                    "Anzeigemodus",
                                    "Rauschart" };
    const QString key = QString::fromUtf8("Störpegel anpassen");
    // A shared prefix in either direction would let a prefix-matching reader take one key's line
    // for the other key.
    for (const QString &older : olderKeys) {
        QVERIFY2(!key.startsWith(older), qPrintable(older));
        QVERIFY2(!older.startsWith(key), qPrintable(older));
    }

    // Reading the extended section back sets the flag and leaves the other values as written.
    StringLineSource source = StringLineSource::fromText(with);
    ORVA_Proband back;
    QVERIFY(back.read(source));
    QVERIFY(back.adaptiveNoise());
    QCOMPARE(back.noiseLevel(), -12);
    QVERIFY(back.noiseOn());
    QCOMPARE(back.lastName(), client.lastName());
}

// Runs every private slot in order, without creating a GUI application.
QTEST_GUILESS_MAIN(ORVA_ProbandTest)
#include "ORVA_ProbandTest.moc"
