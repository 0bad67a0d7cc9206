// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/ORVA_Wave.h"
#include "engine/AdaptiveNoiseRun.h"
#include "engine/ORVA_Statistic.h"
#include "engine/ORVA_Syllable.h"
#include "engine/RunSequence.h"
#include "engine/SyllableMaterial.h"
#include "records/DataFolders.h"
#include "records/ORVA_Proband.h"
#include "records/UserLog.h"
#include "support/RunMode.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace orva {

/// The run model: everything that belongs to one run of one client and the material it is built
/// from. The main window owns one for the whole life of the program and reuses it for every run;
/// the run controller moves through its sequence. UI thread only.
class ORVA_Experiment
{
public:
    static constexpr int kPreTestLength = 12;
    static constexpr int kMainTestLength = 60;
    static constexpr int kTestAnswerWindowMs = 2000;
    /// The comment holds at most this many characters.
    static constexpr int kMaxCommentChars = 9999;

    /// A model with material of its own (a scratch model, a test).
    ORVA_Experiment();
    /// A model that draws from `material`, which must outlive it.
    explicit ORVA_Experiment(SyllableMaterial &material);
    virtual ~ORVA_Experiment() = default;
    ORVA_Experiment(const ORVA_Experiment &) = delete;
    ORVA_Experiment &operator=(const ORVA_Experiment &) = delete;

    // Run kind
    RunMode mode() const { return m_mode; }
    bool isTestMode() const { return m_mode == PreTest || m_mode == MainTest; }
    bool isPreTest() const { return m_mode == PreTest; }
    bool isMainTest() const { return m_mode == MainTest; }
    bool isTraining() const { return m_mode == Training; }
    /// How long the controller waits for a voice onset after a syllable started, in ms.
    int answerWindow() const;

    // Sequence
    /// The run's measurements and where the run stands in them.
    RunSequence &sequence() { return m_sequence; }
    const RunSequence &sequence() const { return m_sequence; }

    // Material
    /// The material of the current language: owned by the program's data and lent to the model,
    /// or the model's own when it was made without one.
    SyllableMaterial &material() { return *m_material; }
    const SyllableMaterial &material() const { return *m_material; }
    /// The syllable of the current measurement, or nullptr.
    ORVA_Syllable *currentSyllable();
    /// The syllable of measurement `i`, or nullptr.
    const ORVA_Syllable *syllableOfMeasurement(int i) const;

    // Steps of the run controller
    /// reset(false), sets the mode and sizes the sequence: 12, 60, or the chosen training list's
    /// size times the client's repetitions, all measurements {0, 0, 0}.
    void prepareRun(RunMode mode);
    /// Current index 0; the syllable of measurement 0, or nullptr for an empty sequence.
    ORVA_Syllable *firstSyllable();
    /// Current index + 1; the syllable there, or nullptr past the end.
    ORVA_Syllable *nextSyllable();
    /// Clears the current measurement and steps back, so that the next step presents it again.
    void rejectSyllable() { m_sequence.reject(); }
    /// The verdict and the reaction time of the current measurement; nothing without one.
    void setRight() { m_sequence.setResult(Right); }
    void setWrong() { m_sequence.setResult(Wrong); }
    void setNoAnswer() { m_sequence.setResult(NoAnswer); }
    void setReactionTime(int ms) { m_sequence.setReactionTime(ms); }

    /// The client's picture-to-sound time shift in ms within what the controller can schedule.
    int scheduledTimeShift() const { return ORVA_Proband::usableTimeShift(m_client.timeShift()); }
    /// The client's noise level in dB as it is played: never above the loudest setting.
    int playedNoiseLevel() const
    {
        return m_adaptiveNoise.levelDb().value_or(
            ORVA_Proband::usableNoiseLevel(m_client.noiseLevel()));
    }
    /// The noise level of a training run that follows the answers (AdaptiveNoiseRun).
    AdaptiveNoiseRun &adaptiveNoise() { return m_adaptiveNoise; }
    const AdaptiveNoiseRun &adaptiveNoise() const { return m_adaptiveNoise; }

    // Statistics
    /// Computes the statistics from the measurements, once per run.
    void calcStatistics();
    const QList<ORVA_Statistic> &statistics() const { return m_statistics; }

    /// The client's user-log path: 0 with `out` set, or 1 (out untouched) without a last name;
    /// 2 (out set) when the data path guard refuses the path, so that callers leave it alone.
    int createLogFileName(QString &out, bool withDataDirectory) const
    {
        return m_folders.userLogPath(m_client, out, withDataDirectory);
    }

    /// Empties the run. With `resetClient` the outgoing client's user log is saved and the client
    /// record returns to its defaults; otherwise the client's run date becomes now. The failure
    /// to save that user log is returned (the client is reset all the same).
    Status reset(bool resetClient);
    /// Saves the current client's user log; success without a client name (nothing to save).
    Status saveUserLog();
    /// Switches the material to `language`; with `loadAudio` the recordings are read and the
    /// lists rebuilt. The measurements are cleared.
    void setLanguage(int language, bool loadAudio, bool resetClient);

    // Run file
    /// What reading a run file does with the user logs: saves the outgoing client's and loads the
    /// new client's, or leaves them alone (a scratch model that lists runs).
    enum class UserLogs { Swap, Leave };
    /// Reads a run file: 0 read, 1 the file belongs to another material language, -1 any other
    /// failure. On success the run and client are replaced; on failure nothing changes.
    int read(const QString &path, UserLogs userLogs = UserLogs::Swap);
    /// Writes the run file, replacing `path` only once it was written; a failure leaves a previous
    /// file as it was and says why. Removes the white space from the end of the comment.
    Status write(const QString &path);
    int expLanguage() const { return m_material->language(); }

    ORVA_Proband &client() { return m_client; }
    const ORVA_Proband &client() const { return m_client; }
    const QString &comment() const { return m_comment; }
    /// Keeps at most kMaxCommentChars characters.
    void setComment(const QString &comment);
    /// Where the model's files are. Setting them tells the material where its files are.
    const DataFolders &folders() const { return m_folders; }
    void setFolders(DataFolders folders);
    UserLog &userLog() { return m_userLog; }
    const UserLog &userLog() const { return m_userLog; }
    int selection() const { return m_selection; }
    void setSelection(int selection) { m_selection = selection; }

private:
    /// Syllable `stockIndex` of the current stock, or nullptr.
    ORVA_Syllable *syllable(int stockIndex) { return m_material->syllable(m_mode, stockIndex); }

    std::unique_ptr<SyllableMaterial> m_ownMaterial;
    SyllableMaterial *m_material = nullptr;
    ORVA_Proband m_client;
    QString m_comment;
    DataFolders m_folders;
    RunSequence m_sequence;
    RunMode m_mode = MainTest;
    int m_selection = 1;
    QList<ORVA_Statistic> m_statistics;
    UserLog m_userLog;
    AdaptiveNoiseRun m_adaptiveNoise;
};

} // namespace orva
