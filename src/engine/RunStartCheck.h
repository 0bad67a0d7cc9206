// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ProgramStates.h"
#include "support/RunMode.h"

#include <QString>

#include <optional>

namespace orva {

class ORVA_Experiment;
class RunControllerOutput;
class StringTable;

/// Why a run may not start: what the operator is told (nothing for a start that comes at the
/// wrong moment) and the line for the log.
struct RunRefusal
{
    /// The warning box's text; empty when the refusal is only logged.
    QString message;
    QString logLine;
};

/// The checks before a run: the moment, the training choice, the material and the sound, and
/// the sound warning the operator accepts once a session. It decides and remembers the accepted
/// warning; the run controller asks and shows. UI thread only.
class RunStartCheck
{
public:
    explicit RunStartCheck(const StringTable &strings);

    /// Why a run of `mode` cannot start in `state` with the client's settings and material of
    /// `experiment` and the sound of `output` (asked last: it may try to start a device);
    /// nothing when it can.
    std::optional<RunRefusal> refusal(ProgramState state,
                                      RunMode mode,
                                      const ORVA_Experiment &experiment,
                                      RunControllerOutput &output) const;

    /// The sound warning of `output` the operator has to accept before the run; empty when
    /// there is none or the same one was accepted before in this session.
    QString warningToAccept(const RunControllerOutput &output) const;
    /// The operator runs with `warning`; it is not asked again.
    void accept(const QString &warning) { m_acceptedWarning = warning; }

private:
    const StringTable &m_strings;
    QString m_acceptedWarning;
};

} // namespace orva
