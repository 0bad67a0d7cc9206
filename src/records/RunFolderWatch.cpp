// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RunFolderWatch.h"

#include <QDateTime>
#include <QDir>

namespace orva {

// Every directory notification restarts the 300 ms single-shot settle timer, so a burst of changes
// leads to one check(); the poll timer calls check() directly.
RunFolderWatch::RunFolderWatch(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &RunFolderWatch::check);
    connect(&m_poll, &QTimer::timeout, this, &RunFolderWatch::check);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
}

// Drops the earlier folder and takes its signature now, so only changes after this call are
// announced.
void RunFolderWatch::watch(const QString &folder, std::chrono::milliseconds pollInterval)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_folder = folder;
    m_poll.stop();
    if (folder.isEmpty())
        return;
    m_signature = signature(folder);
    (void)m_watcher.addPath(folder); // a missing folder is polled until it appears
    m_poll.start(pollInterval);
}

void RunFolderWatch::check()
{
    if (m_folder.isEmpty())
        return;
    // Adds the folder again when the watcher holds none, as after watching a folder that did not
    // yet exist.
    if (m_watcher.directories().isEmpty())
        (void)m_watcher.addPath(m_folder);
    QByteArray now = signature(m_folder);
    if (now == m_signature)
        return;
    m_signature = std::move(now);
    emit runFilesChanged();
}

// An added, removed, resized or retouched "*.orv" file changes this text; each file is a line of
// name, size and modification time in ms, separated by tabs.
QByteArray RunFolderWatch::signature(const QString &folder)
{
    QByteArray text;
    const QFileInfoList files =
        QDir(folder).entryInfoList({ QStringLiteral("*.orv") }, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        text += file.fileName().toUtf8() + '\t' + QByteArray::number(file.size()) + '\t'
            + QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return text;
}

} // namespace orva
