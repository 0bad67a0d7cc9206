// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's own training lists of the material and their file.
#include "engine/SyllableMaterial.h"
#include "records/SyllableListFile.h"
#include "support/Logger.h"

namespace orva {

bool SyllableMaterial::readUserDefinedTrainSyllableLists()
{
    // Without an installation folder there is no own-lists file.
    if (m_files.ownListsFile.isEmpty())
        return false;
    logMessage(1, "BEGIN: readUserDefinedTrainSyllableLists\n");
    const QString &path = m_files.ownListsFile;
    logMessage(1, "readUserDefinedTrainSyllableLists: filenName: %s\n", path.toUtf8().constData());
    // SyllableListFile::read yields a Result; on failure the error is logged and false returned
    // before anything is cleared, so the unresolved lists from an earlier read remain for the next
    // write.
    const Result<QList<SyllableListFile::OwnList>> lists = SyllableListFile::read(path);
    if (!lists.ok()) {
        logMessage(2, "   readUserDefinedTrainSyllableLists: %s\n",
                   lists.error().toUtf8().constData());
        return false;
    }
    // Each successful read starts the set of unresolved lists afresh; resolved lists are appended
    // to the training set through addOwnTrainList.
    m_unresolvedOwnLists.clear();
    for (const SyllableListFile::OwnList &own : lists.value()) {
        // Lists of other languages are not held in memory; writeUserDefinedTrainSyllableTrain
        // takes them from the file again.
        if (own.language != m_language)
            continue;
        SyllableList list;
        list.label = own.label;
        list.language = own.language;
        list.id = own.id;
        list.active = own.active;
        for (const QString &syllable : own.syllables)
            list.entries.append({ syllable, -1 });
        // A list with a syllable missing from the training stock is kept as read, and its id is
        // reserved in the training set.
        if (!addOwnTrainList(std::move(list))) {
            logMessage(1,
                       QStringLiteral("   own list %1 is not offered: a syllable of it has no "
                                      "recording; it stays in the file\n")
                           .arg(own.label));
            m_unresolvedOwnLists << own;
            m_trainSyllableList.reserveOwnId(own.id);
        }
    }
    // True even when no list is of the current language or some could not be resolved.
    return true;
}

Status SyllableMaterial::writeUserDefinedTrainSyllableTrain() const
{
    if (m_files.ownListsFile.isEmpty())
        return Status::failure(QStringLiteral("no installation folder for the own syllable lists"));
    logMessage(1, "BEGIN: writeUserDefinedTrainSyllableTrain\n");
    const QString &path = m_files.ownListsFile;
    QList<SyllableListFile::OwnList> lists;
    // Built-in groups share this set; only the own flag picks the lists written out.
    const QList<SyllableList> &set = m_trainSyllableList.lists();
    for (int i = 0; i < set.size(); ++i) {
        const SyllableList &list = set[i];
        logMessage(4,
                   QString::asprintf("writeSyllableList[%3d] = ", i) + list.label
                       + QLatin1String(list.own ? ", Wr\n" : ", No\n"));
        if (!list.own)
            continue;
        SyllableListFile::OwnList own;
        own.label = list.label;
        own.language = list.language;
        own.languageCode = SyllableListFile::upperCode(list.language);
        own.id = list.id;
        own.active = list.active;
        for (const SyllableList::Entry &entry : list.entries)
            own.syllables << entry.name;
        lists << own;
    }
    // Unresolved lists follow the resolved ones, unchanged from the file.
    lists << m_unresolvedOwnLists;
    // Only the current language's lists are in memory; those of the other languages are carried
    // over from the file as it is.
    const Result<QList<SyllableListFile::OwnList>> onDisk = SyllableListFile::read(path);
    if (onDisk.ok()) {
        for (const SyllableListFile::OwnList &own : onDisk.value()) {
            if (own.language != m_language)
                lists << own;
        }
    }
    // The write's Status is returned as it is.
    return SyllableListFile::write(path, lists);
}

} // namespace orva
