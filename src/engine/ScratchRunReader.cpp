// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ScratchRunReader.h"

#include "engine/ORVA_Experiment.h"

namespace orva {

// One model serves every read. Its folders and language are set once here, so each path read later
// resolves against `baseDirectory`.
ScratchRunReader::ScratchRunReader(const QString &baseDirectory, int language)
    : m_model(std::make_shared<ORVA_Experiment>())
{
    m_model->setFolders(DataFolders(baseDirectory));
    m_model->setLanguage(language, false, false);
}

bool ScratchRunReader::operator()(const QString &path, ORVA_Proband &record) const
{
    // Any nonzero result from read counts as a failure and leaves `record` unchanged.
    if (m_model->read(path, ORVA_Experiment::UserLogs::Leave) != 0)
        return false;
    record = m_model->client();
    // The run kind comes from the model's mode, which is kept apart from the copied client
    // settings.
    record.setRunKind(m_model->mode());
    return true;
}

} // namespace orva
