// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/ORVA_Wave.h"
#include "engine/AdaptiveNoiseRun.h"
#include "engine/Measurement.h"
#include "engine/ORVA_Statistic.h"
#include "engine/ORVA_Syllable.h"
#include "engine/SyllableMaterial.h"
#include "records/DataPathGuard.h"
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
    int measurementCount() const { return static_cast<int>(m_measurements.size()); }
    const Measurement &measurement(int i) const { return m_measurements[i]; }
    Measurement &measurement(int i) { return m_measurements[i]; }
    const QList<Measurement> &measurements() const { return m_measurements; }
    /// Replaces the sequence (run files, sequence filling); the current index goes to 0.
    void setMeasurements(QList<Measurement> measurements);
    int currentIndex() const { return m_currentIndex; }
    /// Points at measurement `index` (limited to the sequence), as when a run read back from a
    /// file is carried on where it ended.
    void setCurrentIndex(int index)
    {
        m_currentIndex = qBound(0, index, qMax(0, int(m_measurements.size()) - 1));
    }
    /// The measurement at the current index; nullptr while there is none (index -1 or empty).
    Measurement *currentMeasurement();
    const Measurement *currentMeasurement() const;

    // Material
    /// The material of the current language: owned by the program's data and lent to the model,
    /// or the model's own when it was made without one.
    SyllableMaterial &material() { return *m_material; }
    const SyllableMaterial &material() const { return *m_material; }
    int stockSize() const;
    /// Syllable `stockIndex` of the current stock, or nullptr.
    ORVA_Syllable *syllable(int stockIndex);
    const ORVA_Syllable *syllable(int stockIndex) const;
    ORVA_Syllable *currentSyllable();
    const ORVA_Syllable *syllableOfMeasurement(int i) const;
    /// The list a run of `mode` draws from: the client's chosen training list, or the test list.
    const SyllableList *runList(RunMode mode) const;
    /// Whether a run of `mode` has what it needs: a non-empty stock and, for training, the
    /// client's chosen list of the current language with at least one syllable and repetition.
    bool canStartRun(RunMode mode) const;
    /// The names of the syllables of a run of `mode` whose recording the player cannot play.
    QStringList unplayableSyllables(RunMode mode) const;

    // Steps of the run controller
    /// reset(false), sets the mode and sizes the sequence: 12, 60, or the chosen training list's
    /// size times the client's repetitions, all measurements {0, 0, 0}.
    void prepareRun(RunMode mode);
    /// Current index 0; the syllable of measurement 0, or nullptr for an empty sequence.
    ORVA_Syllable *firstSyllable();
    /// Current index + 1; the syllable there, or nullptr past the end.
    ORVA_Syllable *nextSyllable();
    /// Clears the current measurement and steps back, so that the next step presents it again.
    void rejectSyllable();
    void setRight();
    void setWrong();
    void setNoAnswer();
    void setReactionTime(int ms);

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
    int createLogFileName(QString &out, bool withDataDirectory) const;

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
    /// Reads a run file: 0 read, 1 the file belongs to another material language, -1 any other
    /// failure. On success the outgoing client's user log is saved, the run and client are
    /// replaced and the new client's user log is loaded; on failure nothing changes.
    int read(const QString &path);
    /// read() without saving or loading any user log, for a scratch model that lists runs.
    int readDetached(const QString &path);
    /// Writes the run file, replacing `path` only once it was written; a failure leaves a previous
    /// file as it was and says why. Removes the white space from the end of the comment.
    Status write(const QString &path);
    int expLanguage() const { return m_material->language(); }
    const QString &languageCode() const { return m_material->languageCode(); }

    ORVA_Proband &client() { return m_client; }
    const ORVA_Proband &client() const { return m_client; }
    const QString &comment() const { return m_comment; }
    /// Keeps at most kMaxCommentChars characters.
    void setComment(const QString &comment);
    const QString &baseDirectory() const { return m_baseDirectory; }
    void setBaseDirectory(const QString &directory);
    /// Where the model's files are when they are not below the base directory (an installation
    /// the user may not write): recordings, user logs and own lists. Empty parts: below the base.
    struct FileLocations
    {
        QString mediaFolder;
        QString dataFolder;
        QString ownListsFile;
    };
    void setFileLocations(FileLocations locations);
    QString mediaFolder() const;
    QString dataFolder() const;
    QString ownListsFile() const;
    /// Refuses user-log and run-file paths below the data folders that lead out of them.
    DataPathGuard &dataPathGuard() { return m_dataPathGuard; }
    UserLog &userLog() { return m_userLog; }
    const UserLog &userLog() const { return m_userLog; }
    int selection() const { return m_selection; }
    void setSelection(int selection) { m_selection = selection; }

private:
    int readRunFile(const QString &path, bool withUserLog);
    std::vector<ORVA_Syllable> &currentStock() { return m_material->stock(m_mode); }
    const std::vector<ORVA_Syllable> &currentStock() const { return m_material->stock(m_mode); }
    /// Tells the material where its files are, from the base directory and the file locations.
    void updateMaterialFiles();

    std::unique_ptr<SyllableMaterial> m_ownMaterial;
    SyllableMaterial *m_material = nullptr;
    ORVA_Proband m_client;
    QString m_comment;
    QString m_baseDirectory;
    FileLocations m_fileLocations;
    DataPathGuard m_dataPathGuard;
    QList<Measurement> m_measurements;
    int m_currentIndex = 0;
    RunMode m_mode = MainTest;
    int m_selection = 1;
    QList<ORVA_Statistic> m_statistics;
    UserLog m_userLog;
    AdaptiveNoiseRun m_adaptiveNoise;
};

} // namespace orva
