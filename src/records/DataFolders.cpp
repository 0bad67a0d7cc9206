// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/DataFolders.h"

#include "records/ClientFiles.h"
#include "records/ORVA_Proband.h"
#include "records/SyllableListFile.h"

namespace orva {

DataFolders::DataFolders(QString baseDirectory, Locations locations)
    : m_baseDirectory(std::move(baseDirectory))
    , m_locations(std::move(locations))
{ }

QString DataFolders::mediaFolder() const
{
    // An empty location falls back below the base directory; with an empty base as well this gives
    // "/media".
    return m_locations.mediaFolder.isEmpty() ? m_baseDirectory + QStringLiteral("/media")
                                             : m_locations.mediaFolder;
}

QString DataFolders::dataFolder() const
{
    return m_locations.dataFolder.isEmpty() ? m_baseDirectory + QStringLiteral("/data")
                                            : m_locations.dataFolder;
}

QString DataFolders::ownListsFile() const
{
    if (m_baseDirectory.isEmpty())
        return {};
    // An own-lists location is used only when a base directory exists, since the check above comes
    // first.
    return m_locations.ownListsFile.isEmpty() ? SyllableListFile::filePath(m_baseDirectory)
                                              : m_locations.ownListsFile;
}

int DataFolders::userLogPath(const ORVA_Proband &client, QString &out, bool withDataDirectory) const
{
    const std::optional<QString> &lastName = client.lastName();
    // The last name is checked first, so a client without one gets 1 whatever `withDataDirectory`
    // is.
    if (!lastName || lastName->isEmpty())
        return 1;
    // Without an installation folder the data folder would be one at the root of the disk.
    if (withDataDirectory && m_baseDirectory.isEmpty())
        return 1;
    // Example: "Müller", "Anna" with the data directory gives "<data folder>/Müller-Anna.orl";
    // without it, the bare "Müller-Anna.orl".
    QString path = withDataDirectory ? dataFolder() + QLatin1Char('/') : QString();
    // A pasted name must not lead out of the data folder.
    path += ClientFiles::safeFileNamePart(*lastName);
    const std::optional<QString> &firstName = client.firstName();
    if (firstName && !firstName->isEmpty())
        path += QLatin1Char('-') + ClientFiles::safeFileNamePart(*firstName);
    out = path + QStringLiteral(".orl");
    // The guard is consulted only for the full path; a bare file name always returns 0.
    return withDataDirectory && !m_guard.allows(out) ? 2 : 0;
}

} // namespace orva
