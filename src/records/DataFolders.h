// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/DataPathGuard.h"

#include <QString>

namespace orva {

class ORVA_Proband;

/// Where the run model's files are: the installation folder, and the parts an installation the
/// user may not write keeps elsewhere (recordings, user logs and own lists; an empty part lies
/// below the installation folder), with the guard that keeps access inside the data folders. A
/// plain value, given to the run model whole.
class DataFolders
{
public:
    struct Locations
    {
        QString mediaFolder;
        QString dataFolder;
        QString ownListsFile;
    };

    DataFolders() = default;
    explicit DataFolders(QString baseDirectory, Locations locations = {});

    const QString &baseDirectory() const { return m_baseDirectory; }
    QString mediaFolder() const;
    QString dataFolder() const;
    /// Empty without an installation folder: the file would be at the root of the disk.
    QString ownListsFile() const;

    /// Refuses user-log and run-file paths below the data folders that lead out of them.
    DataPathGuard &guard() { return m_guard; }
    const DataPathGuard &guard() const { return m_guard; }

    /// The user-log path of `client`: 0 with `out` set, or 1 (out untouched) without a last name;
    /// 2 (out set) when the guard refuses the path, so that callers leave it alone.
    int userLogPath(const ORVA_Proband &client, QString &out, bool withDataDirectory) const;

private:
    QString m_baseDirectory;
    Locations m_locations;
    DataPathGuard m_guard;
};

} // namespace orva
