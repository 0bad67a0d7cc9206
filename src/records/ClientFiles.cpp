// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ClientFiles.h"

#include "records/FileLock.h"
#include "records/ORVA_Proband.h"
#include "support/Logger.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QDir>
#include <QFileInfo>

namespace orva {

// Replaces characters in place first and trims afterwards, so each "_" counts as one byte towards
// the limit; an empty name comes back empty.
QString ClientFiles::safeFileNamePart(const QString &name)
{
    QString safe = name;
    // Each surrogate half is at least 0xD800, so characters beyond the Basic Multilingual Plane
    // pass through this test unchanged.
    for (QChar &c : safe) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    // Only the first character is replaced, so ".." becomes "_." and ".x" becomes "_x": the result
    // is never "." or "..", and it never starts with a dot.
    if (safe.startsWith(u'.'))
        safe[0] = u'_';
    // Cut whole characters (a surrogate pair stays together) until the bytes fit.
    while (safe.toUtf8().size() > kMaxNamePartBytes) {
        safe.chop(1);
        // If chop(1) removed the low half of a pair, a high surrogate is now last and goes too; a
        // 4-byte character at the end thus costs 4 bytes in one pass.
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return safe;
}

ClientFiles::FileName ClientFiles::constructFileName(bool withFolder,
                                                     const ORVA_Proband &client,
                                                     const Run &run,
                                                     const StringTable &strings)
{
    logMessage(1, "BEGIN: constructFileName\n");
    const std::optional<QString> &lastName = client.lastName();
    // The last name is checked before the birthday, so a client lacking both is refused for the
    // name.
    if (!lastName || lastName->isEmpty())
        return { QString(), Text::kInvalidName };
    if (!client.birthday().isValid())
        return { QString(), Text::kInvalidBirthday };
    // Example: last "Müller", first "Anna", run 5 March 2024 at 14:07, currentIndex 0 gives
    // "Müller-Anna_24-03-05_14-07-<kind>01.orv".
    QString name = safeFileNamePart(*lastName);
    const std::optional<QString> &firstName = client.firstName();
    if (firstName && !firstName->isEmpty())
        name += QLatin1Char('-') + safeFileNamePart(*firstName);

    QString kind;
    // There is no default branch: a mode outside these three leaves `kind` empty.
    switch (run.mode) {
    case PreTest:
        kind = strings.text(Text::kPreTestShort);
        break;
    case MainTest:
        kind = strings.text(Text::kMainTestShort);
        break;
    case Training:
        kind = strings.text(Text::kTrainingShort);
        break;
    }
    const ORVA_Date &date = client.runDate();
    // Keeps the year within 0..99 even for a negative year: -1 % 100 is -1, plus 100 is 99.
    const int year = ((date.year % 100) + 100) % 100;
    QString fileName = name
        + QString::asprintf("_%02d-%02d-%02d_%02d-%02d-", year, date.month, date.day, date.hour,
                            date.minute)
        + kind + QString::asprintf("%02d.orv", run.currentIndex + 1);
    if (withFolder)
        fileName =
            run.dataDirectory + QLatin1Char('/') + run.languageCode + QLatin1Char('/') + fileName;
    return { fileName, 0 };
}

QString ClientFiles::freeRunPath(const QString &path)
{
    // QFileInfo::exists follows links and is false for a dangling one, so the link test counts
    // such a link as taken as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    // Example: "d/x.orv" has suffix "orv" and stem "d/x"; if "d/x.orv" and "d/x-2.orv" exist, the
    // loop returns "d/x-3.orv".
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    // No upper bound: the loop ends only at the first name that neither exists nor is a link.
    for (int n = 2;; ++n) {
        QString candidate = QStringLiteral("%1-%2").arg(stem).arg(n);
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString ClientFiles::findRunFile(const QString &builtPath)
{
    constexpr qsizetype kVariablePart = 8; // kind, number and ".orv"
    // A path of 8 characters or fewer has no client part to match, so nothing is searched.
    if (builtPath.size() <= kVariablePart)
        return QString();
    const QFileInfo prefix(builtPath.left(builtPath.size() - kVariablePart));
    const QString namePrefix = prefix.fileName();
    const QDir folder = prefix.dir();
    // Hidden files are listed too; the name order makes the first match the same on every call,
    // and a missing folder lists nothing.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        // The prefix is compared case-sensitively, the extension not, so ".ORV" matches; the size
        // test leaves room for ".orv" after the prefix.
        if (name.size() >= namePrefix.size() + 4 && name.startsWith(namePrefix)
            && name.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive))
            return folder.filePath(name);
    }
    return QString();
}

QString ClientFiles::runNamesLockPath(const QString &folder)
{
    // FileLock::lockPathFor puts this at "<folder>/.orva-locks/run-names.lock": one lock for all
    // run names of a folder.
    return FileLock::lockPathFor(QDir(folder).filePath(QStringLiteral("run-names")));
}

namespace {

/// Takes the lock of the run file names of `path`'s folder into `lock`; fails only when another
/// program holds it too long. Where the file system cannot lock, the caller goes on unlocked.
Status lockRunNames(FileLock &lock, const QString &path)
{
    // Waits up to FileLock::kWriteWait while another program holds the lock.
    switch (lock.lock(FileLock::kWriteWait)) {
    case FileLock::Outcome::Locked:
        break;
    case FileLock::Outcome::HeldByOther:
        return Status::failure(QStringLiteral("cannot choose a name for %1: %2 holds the names")
                                   .arg(path, lock.holder().text()));
    case FileLock::Outcome::NotSupported:
    case FileLock::Outcome::Failed:
        // Logged only; success is returned, so the caller writes without exclusion.
        logMessage(1, "   ClientFiles: run file name chosen without a lock: %s\n",
                   lock.error().toUtf8().constData());
        break;
    }
    return Status::success();
}

} // namespace

Status ClientFiles::withFreeRunPath(const QString &path,
                                    const std::function<void(const QString &freePath)> &write)
{
    // The free name is chosen under the lock, so that no other workstation takes it meanwhile.
    return withRunPath(path, [&write](const QString &wanted) { write(freeRunPath(wanted)); });
}

Status ClientFiles::withRunPath(const QString &path,
                                const std::function<void(const QString &path)> &write)
{
    // The lock is taken on the folder of `path`, so every run file in one folder shares it.
    FileLock lock(runNamesLockPath(QFileInfo(path).path()));
    const Status locked = lockRunNames(lock, path);
    if (!locked.ok())
        return locked;
    // `write` returns nothing, so its own failures do not reach this Status; the lock is released
    // when `lock` is destroyed on return.
    write(path);
    return Status::success();
}

} // namespace orva
