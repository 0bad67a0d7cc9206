// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineExport.h"

#include "records/Registry.h"
#include "records/Settings.h"
#include "records/StartupData.h"
#include "records/TrialExport.h"
#include "support/ProgramVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace orva {

namespace {

// Appends the newline before converting, so one fputs call writes the whole line; qPrintable
// converts through the local 8-bit encoding.
void printLine(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
}

} // namespace

// Reads the raw arguments before any application object exists, so main can choose the console
// path without a display. Only the exact spellings "--export" and "--export=..." count; any other
// form returns false and leads to the window.
bool CommandLineExport::isRequested(int argc, char **argv)
{
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--export" || argument.startsWith("--export="))
            return true;
    }
    return false;
}

int CommandLineExport::run(int argc, char **argv)
{
    // The application object must exist before QCoreApplication::arguments() is read below; as a
    // QCoreApplication it needs no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ORVA"));
    QCoreApplication::setApplicationVersion(ProgramVersion::text());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the per-trial table of saved runs (trials_beh.tsv) and its "
                       "description (trials_beh.json) into FOLDER, replacing earlier ones."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption exportOption(QStringLiteral("export"),
                                          QStringLiteral("The folder the table goes into."),
                                          QStringLiteral("FOLDER"));
    const QCommandLineOption clientOption(
        QStringLiteral("client"),
        QStringLiteral("Only this client's runs: the last name, or last and first name as run "
                       "files name them (Meier-Anna)."),
        QStringLiteral("NAME"));
    const QCommandLineOption sinceOption(QStringLiteral("since"),
                                         QStringLiteral("Only runs from this day on."),
                                         QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption runOption(QStringLiteral("run"), QStringLiteral("Only this run file."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("The data folder (one folder per material language); the program's own "
                       "without it."),
        QStringLiteral("DIR"));
    parser.addOptions({ exportOption, clientOption, sinceOption, runOption, dataOption });
    // parse() rather than process(), so errors are reported here with the "orva:" prefix and the
    // Usage exit code instead of the parser ending the program on its own.
    if (!parser.parse(QCoreApplication::arguments())) {
        printLine(stderr, QStringLiteral("orva: %1").arg(parser.errorText()));
        return Usage;
    }
    // Help counts as success and exits with code 0 without exporting.
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText());
        return Exported;
    }
    // Each option takes the word after it as its value, so any leftover word is an error rather
    // than being ignored.
    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr,
                  QStringLiteral("orva: unexpected argument %1")
                      .arg(parser.positionalArguments().first()));
        return Usage;
    }
    const QString folder = parser.value(exportOption);
    // Reached for an explicit empty value such as "--export="; a bare "--export" with nothing
    // after it already fails in parse().
    if (folder.isEmpty()) {
        printLine(stderr, QStringLiteral("orva: --export needs a folder"));
        return Usage;
    }

    // The program's own data folder and threshold, as the window would find them.
    const StartupData startup =
        StartupData::read(QDir::currentPath(), Registry::defaultLocations());
    // The threshold written into the table's context comes from these settings.
    Settings settings;
    settings.setDefaults(startup.baseDirectory);
    settings.dataDirectory = startup.layout.dataFolder;
    (void)settings.read(startup.layout.settingsFile); // missing: the defaults, as at start-up

    TrialExport::Selection selection;
    // An explicit --data wins over the folder found through the settings.
    selection.dataDirectory =
        parser.isSet(dataOption) ? parser.value(dataOption) : settings.dataDirectory;
    selection.client = parser.value(clientOption);
    if (parser.isSet(sinceOption)) {
        // Only the ISO form parses; any other spelling gives an invalid date and a Usage exit.
        selection.since = QDate::fromString(parser.value(sinceOption), Qt::ISODate);
        if (!selection.since.isValid()) {
            printLine(stderr,
                      QStringLiteral("orva: --since %1 is not a date YYYY-MM-DD")
                          .arg(parser.value(sinceOption)));
            return Usage;
        }
    }
    if (parser.isSet(runOption)) {
        // Made absolute against the current directory, so the file that is checked and exported is
        // the one named relative to where the command was started.
        selection.runFile = QFileInfo(parser.value(runOption)).absoluteFilePath();
        if (!QFileInfo(selection.runFile).isFile()) {
            printLine(stderr,
                      QStringLiteral("orva: there is no run file %1").arg(parser.value(runOption)));
            return Usage;
        }
    } else if (!QFileInfo(selection.dataDirectory).isDir()) {
        printLine(stderr,
                  QStringLiteral("orva: there is no data folder %1").arg(selection.dataDirectory));
        return Failed;
    }

    // The table records the program version and the threshold from the settings.
    const TrialTable::Context context { ProgramVersion::text(), settings.threshold };
    const Result<TrialExport::Outcome> outcome = TrialExport::write(folder, selection, context);
    // Nothing was written: the error text goes to stderr and the exit code is Failed.
    if (!outcome.ok()) {
        printLine(stderr, QStringLiteral("orva: %1").arg(outcome.error()));
        return Failed;
    }
    printLine(stdout,
              QStringLiteral("%1 runs, %2 presentations from %3 into %4")
                  .arg(outcome.value().runs)
                  .arg(outcome.value().rows)
                  .arg(QDir::toNativeSeparators(selection.dataDirectory),
                       QDir::toNativeSeparators(outcome.value().tablePath)));
    // When every selected run was read, the exit code is 0. Otherwise the table stands, the
    // skipped files are listed on stderr and the exit code is SomeUnreadable.
    if (outcome.value().unreadable.isEmpty())
        return Exported;
    printLine(stderr,
              QStringLiteral("orva: %1 run files could not be read and are not in the "
                             "table:")
                  .arg(outcome.value().unreadable.size()));
    for (const QString &name : outcome.value().unreadable)
        printLine(stderr, QStringLiteral("  %1").arg(name));
    return SomeUnreadable;
}

} // namespace orva
