// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace orva {

/// Notices when the run files of a folder change, also when another workstation saved or deleted
/// them on a shared data folder: the system's change notification covers this computer, and a
/// poll of the folder's listing covers file servers, which do not notify of other computers'
/// changes. UI thread only.
class RunFolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit RunFolderWatch(QObject *parent = nullptr);

    /// Watches `folder` from now on (empty: nothing), polling every `pollInterval`.
    void watch(const QString &folder,
               std::chrono::milliseconds pollInterval = std::chrono::seconds(5));
    /// Compares the folder with what was seen last and announces a change; the poll calls it.
    void check();

    /// Names, sizes and modification times of the run files of `folder`, in name order.
    static QByteArray signature(const QString &folder);

signals:
    void runFilesChanged();

private:
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    QTimer m_settle; ///< one check after a burst of notifications
    QString m_folder;
    QByteArray m_signature;
};

} // namespace orva
