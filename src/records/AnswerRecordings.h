// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Status.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orva {

/// Where one presentation's marks lie in its recording, as sample indices from the recording's
/// first sample. The voice key's value stays what the run stores; these stand beside it.
struct AnswerMarks
{
    int presentation = 0; ///< the run's measurement number, from 1
    qint64 syllableStart = 0;
    std::optional<qint64> voiceKey; ///< where the voice key fired; nothing when it did not
    std::optional<qint64> acousticOnset; ///< nothing when the onset is undecided
    QString kind = QStringLiteral("undecided"); ///< "burst", "frication", "voicing", "undecided"
    std::optional<qint64> voicingOnset; ///< a stop's voicing
    qint64 missingFrames = 0; ///< frames the microphone lost within the recording

    bool operator==(const AnswerMarks &) const = default;
};

/// One presentation: its recording, 16-bit mono, and its marks.
struct StoredAnswer
{
    AnswerMarks marks;
    int sampleRate = 44100;
    std::vector<qint16> samples;
};

/// An operator's correction of a stored value: the only thing that changes one.
struct MarkCorrection
{
    int presentation = 0;
    QString field; ///< the corrected value's column ("acoustic_onset", "Messung", …)
    QString oldValue;
    QString newValue;
    QString who;
    QDateTime when; ///< UTC

    bool operator==(const MarkCorrection &) const = default;
};

struct AnswerSet
{
    std::vector<StoredAnswer> answers;
    std::vector<MarkCorrection> corrections;
};

/// The recorded answers of a run, kept beside its run file: a folder named after the run file
/// ("X" for "X.orv") with one FLAC file per presentation ("answer01.flac" …), the marks table
/// "marks.tsv" and the correction log "corrections.tsv" (UTF-8, tab-separated, one header line).
/// The recordings are the client's like the run file: the folder and its files get the run file's
/// permissions. Every file is replaced whole or not at all; the marks table, written last, names
/// the recordings of the set. Stateless; any thread.
class AnswerRecordings
{
public:
    static QString folderOf(const QString &runFilePath);

    /// Writes the set beside the run file, which must exist; recordings of an earlier save that
    /// are not in the set are removed. On failure (a full disk) every file is either as it was or
    /// complete, and no partial file is left.
    [[nodiscard]] static Status save(const QString &runFilePath, const AnswerSet &set);
    /// Reads the set back; an empty set when the run has no recordings.
    [[nodiscard]] static Result<AnswerSet> load(const QString &runFilePath);
    /// The marks of a run's recordings with each recording's sample rate, read from the marks
    /// table and the files' headers alone (for an export of many runs); empty without recordings.
    static std::vector<std::pair<AnswerMarks, int>> marksWithRates(const QString &runFilePath);
    /// Deletes the run's recordings and their folder; success when there are none.
    [[nodiscard]] static Status remove(const QString &runFilePath);

    /// One recording as FLAC (libsndfile), and back.
    [[nodiscard]] static Result<QByteArray> encodeFlac(const std::vector<qint16> &samples,
                                                       int sampleRate);
    [[nodiscard]] static Result<StoredAnswer> decodeFlac(const QByteArray &bytes);

    /// The marks table and the correction log as their files hold them, and back.
    static QByteArray marksTable(const std::vector<StoredAnswer> &answers);
    [[nodiscard]] static Result<std::vector<AnswerMarks>> parseMarksTable(const QByteArray &bytes);
    static QByteArray correctionLog(const std::vector<MarkCorrection> &corrections);
    [[nodiscard]] static Result<std::vector<MarkCorrection>>
    parseCorrectionLog(const QByteArray &bytes);

    static QString recordingName(int presentation);
};

} // namespace orva
