// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/InstallationLayout.h"

#include "records/InstallationValues.h"
#include "records/Registry.h"
#include "support/Languages.h"
#include "support/Logger.h"

#include <QDir>
#include <QFileInfo>

namespace orva {

namespace {

// An XDG base directory from its variable when that is an absolute path, else the default.
QString xdgFolder(const char *variable, const QString &fallback)
{
    // An unset, empty or relative value falls back to the default, as the XDG base directory rules
    // require; a usable value is normalised with cleanPath.
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

bool isWritableFolder(const QString &folder)
{
    // An empty or missing path is not a directory, so it gives false.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// The user's own data folder, with the language folders the run files go to.
QString madeDataFolder(const QString &folder)
{
    QDir dir;
    // Makes one subfolder per language code, from DE_DE up to but not including NoLanguage; mkpath
    // also makes `folder` itself on the way. A failure is only logged, and the folder is still
    // returned.
    for (int language = DE_DE; language < NoLanguage; ++language) {
        const QString code = languageCode(language);
        if (!dir.mkpath(QStringLiteral("%1/%2").arg(folder, code)))
            logMessage(1, "ERROR: cannot make the data folder %s/%s\n", folder.toUtf8().constData(),
                       code.toUtf8().constData());
    }
    return folder;
}

} // namespace

InstallationLayout::UserFolders InstallationLayout::UserFolders::fromEnvironment()
{
    UserFolders folders;
    // The config folder comes from the registry's user folder, and the data folder from
    // XDG_DATA_HOME or ~/.local/share; both get an "orva" subfolder. Nothing is created here.
    folders.config = Registry::userConfigFolder() + QStringLiteral("/orva");
    folders.data = xdgFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))
        + QStringLiteral("/orva");
    return folders;
}

QString InstallationLayout::optionalValue(const Registry &registry, const char *name)
{
    const QString valueName = QString::fromLatin1(name);
    // The current user's value is tried before the machine's, so a user setting overrides the
    // machine one. A value that fails to read (non-zero result) or is blank after trimming counts
    // as absent, and the trimmed text is returned.
    for (const char *hive : { "HKEY_CURRENT_USER\\", "HKEY_LOCAL_MACHINE\\" }) {
        QString value;
        if (registry.readStringValue(QLatin1String(hive) + InstallationValues::keyPath(), valueName,
                                     value)
                == 0
            && !value.trimmed().isEmpty())
            return value.trimmed();
    }
    return QString();
}

InstallationLayout
InstallationLayout::resolve(const QString &root, const Registry &registry, const UserFolders &user)
{
    InstallationLayout layout;
    const QString bin = root + QStringLiteral("/bin");
    // An installed tree says so; otherwise an installation the user may write is a portable one.
    const QString kind = optionalValue(registry, "layout");
    // The "layout" value decides when it is "shared" or "portable" in any letter case. Anything
    // else, including no value, lets a writable bin folder mean portable.
    if (kind.compare(QLatin1String("shared"), Qt::CaseInsensitive) == 0)
        layout.portable = false;
    else if (kind.compare(QLatin1String("portable"), Qt::CaseInsensitive) == 0)
        layout.portable = true;
    else
        layout.portable = isWritableFolder(bin);
    const QString media = optionalValue(registry, "media");
    // A relative "media" value is taken from `root`, so "../media" under root "/opt/orva" gives
    // "/opt/media". An absolute value is kept and only cleaned.
    layout.mediaFolder = media.isEmpty() ? root + QStringLiteral("/media")
                                         : QDir::cleanPath(QDir(root).absoluteFilePath(media));
    const QString data = optionalValue(registry, "data");
    const QString namedData =
        data.isEmpty() ? QString() : QDir::cleanPath(QDir(root).absoluteFilePath(data));

    // A portable installation keeps settings and own lists next to the program. It uses a named
    // data folder without checking that it is writable.
    if (layout.portable) {
        layout.settingsFile = bin + QStringLiteral("/ORVA.ini");
        layout.ownListsFile = bin + QStringLiteral("/ORVA.ors");
        layout.dataFolder = namedData.isEmpty() ? root + QStringLiteral("/data") : namedData;
    } else {
        // A shared installation puts its settings into the user's config folder, making that
        // folder first. A failure is logged, and the paths are set anyway.
        if (!QDir().mkpath(user.config))
            logMessage(1, "ERROR: cannot make the folder %s\n", user.config.toUtf8().constData());
        layout.settingsFile = user.config + QStringLiteral("/ORVA.ini");
        layout.ownListsFile = user.config + QStringLiteral("/ORVA.ors");
        // The named data folder is used only when this user can write to it. Otherwise the user's
        // own data folder is made, together with its language folders.
        if (isWritableFolder(namedData)) {
            layout.dataFolder = namedData;
        } else {
            if (!namedData.isEmpty())
                logMessage(1, "   Layout: the data folder %s is not writable for this user\n",
                           namedData.toUtf8().constData());
            layout.dataFolder = madeDataFolder(user.data);
        }
    }
    logMessage(1, "   Layout: %s installation; settings %s, own lists %s, data %s, media %s\n",
               layout.portable ? "portable" : "shared", layout.settingsFile.toUtf8().constData(),
               layout.ownListsFile.toUtf8().constData(), layout.dataFolder.toUtf8().constData(),
               layout.mediaFolder.toUtf8().constData());
    return layout;
}

} // namespace orva
