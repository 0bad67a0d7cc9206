// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/AnswerRecordings.h"

#include "support/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sndfile.h>
#include <sys/stat.h>

namespace orva {

namespace {

const QString kMarksName = QStringLiteral("marks.tsv");
const QString kCorrectionsName = QStringLiteral("corrections.tsv");
// The column order here must match the field order in marksTable and the indices 0 to 8 that
// parseMarksTable reads.
const QByteArray kMarksHeader = "presentation\tfile\tsample_rate\tsyllable_start\tvoice_key\t"
                                "acoustic_onset\tkind\tvoicing_onset\tmissing_frames";
const QByteArray kCorrectionsHeader = "presentation\tfield\told\tnew\twho\twhen";
// These are the only values parseMarksTable accepts in the kind column.
const QStringList kKinds = { QStringLiteral("burst"), QStringLiteral("frication"),
                             QStringLiteral("voicing"), QStringLiteral("undecided") };
// The longest recording read back: far more than an answer of a few seconds.
constexpr qint64 kMaxRecordingBytes = 64 * 1024 * 1024;
// Presentation numbers in 1..999 are the only ones saved or parsed. Names are padded to at least
// two digits, so 999 gives answer999.flac.
constexpr int kMaxPresentations = 999;

/// A file in memory for libsndfile's virtual I/O.
struct MemoryFile
{
    // The buffer grows as libsndfile writes. The position may pass the end after a seek, and then
    // reads return nothing.
    QByteArray bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void *user)
{
    return static_cast<MemoryFile *>(user)->bytes.size();
}

// The target is measured from the start, the current position or the end. A negative target
// returns −1 and leaves the position unchanged; a target past the end is accepted.
sf_count_t memorySeek(sf_count_t offset, int whence, void *user)
{
    auto *file = static_cast<MemoryFile *>(user);
    const sf_count_t base = whence == SEEK_CUR ? file->position
        : whence == SEEK_END                   ? file->bytes.size()
                                               : 0;
    if (base + offset < 0)
        return -1;
    file->position = base + offset;
    return file->position;
}

sf_count_t memoryRead(void *data, sf_count_t count, void *user)
{
    auto *file = static_cast<MemoryFile *>(user);
    // The count is clamped to [0, count]. At or past the end it is 0, so nothing is copied and the
    // position stays put.
    const sf_count_t available =
        std::clamp<sf_count_t>(file->bytes.size() - file->position, 0, count);
    if (available > 0)
        std::memcpy(data, file->bytes.constData() + file->position, size_t(available));
    file->position += available;
    return available;
}

sf_count_t memoryWrite(const void *data, sf_count_t count, void *user)
{
    auto *file = static_cast<MemoryFile *>(user);
    // A write that passes the end first grows the array to position + count; the full count is
    // always reported as written.
    if (file->position + count > file->bytes.size())
        file->bytes.resize(qsizetype(file->position + count));
    std::memcpy(file->bytes.data() + file->position, data, size_t(count));
    file->position += count;
    return count;
}

sf_count_t memoryTell(void *user)
{
    return static_cast<MemoryFile *>(user)->position;
}

SF_VIRTUAL_IO memoryIo()
{
    // These are the five callbacks, in the order SF_VIRTUAL_IO declares them: length, seek, read,
    // write, tell.
    return { memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell };
}

QByteArray number(const std::optional<qint64> &value)
{
    // An absent value becomes an empty field, which parseNumber reads back as nothing for an
    // optional column.
    return value ? QByteArray::number(*value) : QByteArray();
}

/// A field of the correction log: tabs, line ends and backslashes are escaped.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    // The loop runs over UTF-8 bytes; the bytes of multi-byte characters never equal these ASCII
    // characters, so they pass through. Example: "a<tab>b" becomes "a\tb".
    for (char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A lone trailing backslash is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char next = field[++i];
        // After a backslash, t, n and r give control characters, and any other byte stands for
        // itself, so "\\" gives one backslash.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(out);
}

/// The lines of a table after its header, which must be `header`; "\r\n" and a byte-order mark
/// are taken as well.
Result<QList<QByteArray>> rowsOf(QByteArray bytes, const QByteArray &header, const QString &name)
{
    // A UTF-8 byte-order mark is dropped and CRLF becomes LF before the lines are split.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace("\r\n", "\n");
    QList<QByteArray> lines = bytes.split('\n');
    // The empty piece after a final newline is not a row. Empty input leaves no header, so it
    // fails.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first() != header)
        return Status::failure(QStringLiteral("%1: line 1: not the expected header").arg(name));
    lines.removeFirst();
    return lines;
}

std::optional<qint64> parseNumber(const QByteArray &field, bool optional, bool *ok)
{
    // Once *ok is false it stays false. An empty field is accepted only in an optional column; a
    // non-number or a negative number fails.
    if (field.isEmpty()) {
        *ok = *ok && optional;
        return std::nullopt;
    }
    bool valid = false;
    const qint64 value = field.toLongLong(&valid);
    *ok = *ok && valid && value >= 0;
    // The value is returned even when invalid; the caller rejects the whole row once ok is false.
    return value;
}

/// The permission bits of `path`, nothing when it cannot be read.
std::optional<mode_t> modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Only the rwx bits of the three classes are kept, so the file type and the special bits are
    // not copied.
    return info.st_mode & 0777;
}

Status setMode(const QString &path, mode_t mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        return Status::failure(QStringLiteral("cannot set the permissions of %1: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return Status::success();
}

/// Writes one file of the set whole and gives it the run file's permissions.
Status writeOne(const QString &path, const QByteArray &bytes, mode_t mode)
{
    // The file is written whole first. If chmod then fails, the new file is already in place with
    // the writer's permissions.
    const Status written = AtomicFileWriter::write(path, bytes);
    if (!written.ok())
        return written;
    return setMode(path, mode);
}

} // namespace

QString AnswerRecordings::folderOf(const QString &runFilePath)
{
    const QFileInfo run(runFilePath);
    // Only the last suffix is removed: "/data/a.b.orv" gives "/data/a.b".
    return run.dir().filePath(run.completeBaseName());
}

std::vector<std::pair<AnswerMarks, int>>
AnswerRecordings::marksWithRates(const QString &runFilePath)
{
    std::vector<std::pair<AnswerMarks, int>> found;
    const QDir folder(folderOf(runFilePath));
    QFile table(folder.filePath(kMarksName));
    // A missing or unparsable table gives an empty list, with no error.
    if (!table.open(QIODevice::ReadOnly))
        return found;
    const Result<std::vector<AnswerMarks>> marks = parseMarksTable(table.readAll());
    if (!marks.ok())
        return found;
    for (const AnswerMarks &m : marks.value()) {
        SF_INFO info = {};
        const QByteArray path = folder.filePath(recordingName(m.presentation)).toLocal8Bit();
        // Only the header is read. A recording that cannot be opened, or that reports no positive
        // rate, is left out, so the list can be shorter than the table.
        if (SNDFILE *file = sf_open(path.constData(), SFM_READ, &info)) {
            sf_close(file);
            if (info.samplerate > 0)
                found.emplace_back(m, info.samplerate);
        }
    }
    return found;
}

QString AnswerRecordings::recordingName(int presentation)
{
    // Padding to two digits: 1 gives "answer01.flac", and 123 gives "answer123.flac".
    return QStringLiteral("answer%1.flac").arg(presentation, 2, 10, QLatin1Char('0'));
}

Result<QByteArray> AnswerRecordings::encodeFlac(const std::vector<qint16> &samples, int sampleRate)
{
    MemoryFile memory;
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file)
        return Status::failure(
            QStringLiteral("cannot encode a recording as FLAC: %1").arg(sf_strerror(nullptr)));
    double level = 1.0; // the smallest files; an answer of a few seconds is quickly encoded
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    const sf_count_t frames = sf_count_t(samples.size());
    // An empty sample list writes no frames but still closes to a FLAC file.
    const sf_count_t written = frames > 0 ? sf_writef_short(file, samples.data(), frames) : 0;
    // The error text is taken before sf_close, because the handle cannot be used after that.
    const QString error = QString::fromLocal8Bit(sf_strerror(file));
    if (sf_close(file) != 0 || written != frames)
        return Status::failure(QStringLiteral("cannot encode a recording as FLAC: %1").arg(error));
    return memory.bytes;
}

Result<StoredAnswer> AnswerRecordings::decodeFlac(const QByteArray &bytes)
{
    MemoryFile memory { bytes, 0 };
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info = {};
    SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file)
        return Status::failure(QString::fromLocal8Bit(sf_strerror(nullptr)));
    StoredAnswer answer;
    answer.sampleRate = info.samplerate;
    // The channels and format are checked before allocating. A cap of kMaxRecordingBytes / 2
    // frames of 16-bit samples keeps the buffer within 64 MiB.
    if (info.channels != 1 || (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC
        || info.frames < 0 || info.frames > kMaxRecordingBytes / 2) {
        sf_close(file);
        return Status::failure(QStringLiteral("not a mono FLAC recording"));
    }
    answer.samples.resize(size_t(info.frames));
    const sf_count_t read = sf_readf_short(file, answer.samples.data(), info.frames);
    sf_close(file);
    // A truncated stream reads fewer frames than the header declares.
    if (read != info.frames)
        return Status::failure(QStringLiteral("the recording ends early"));
    return answer;
}

QByteArray AnswerRecordings::marksTable(const std::vector<StoredAnswer> &answers)
{
    QByteArray out = kMarksHeader + '\n';
    for (const StoredAnswer &answer : answers) {
        const AnswerMarks &m = answer.marks;
        // The file name is derived from the presentation, not stored separately; absent optional
        // values become empty fields.
        const QList<QByteArray> fields = { QByteArray::number(m.presentation),
                                           recordingName(m.presentation).toUtf8(),
                                           QByteArray::number(answer.sampleRate),
                                           QByteArray::number(m.syllableStart),
                                           number(m.voiceKey),
                                           number(m.acousticOnset),
                                           m.kind.toUtf8(),
                                           number(m.voicingOnset),
                                           QByteArray::number(m.missingFrames) };
        out += fields.join('\t') + '\n';
    }
    return out;
}

Result<std::vector<AnswerMarks>> AnswerRecordings::parseMarksTable(const QByteArray &bytes)
{
    const Result<QList<QByteArray>> rows = rowsOf(bytes, kMarksHeader, kMarksName);
    if (!rows.ok())
        return Status::failure(rows.error());
    std::vector<AnswerMarks> marks;
    QSet<int> seen;
    int line = 1;
    for (const QByteArray &row : rows.value()) {
        ++line;
        const QList<QByteArray> f = row.split('\t');
        AnswerMarks m;
        // Exactly nine fields are required, so a row with an extra tab fails.
        bool ok = f.size() == 9;
        if (ok) {
            m.presentation = f[0].toInt(&ok);
            // The presentation must be within 1..999, must not repeat, and its file column must be
            // its own name: presentation 7 needs "answer07.flac". The sample-rate column is not
            // checked.
            ok = ok && m.presentation >= 1 && m.presentation <= kMaxPresentations
                && !seen.contains(m.presentation) && f[1] == recordingName(m.presentation).toUtf8();
            // syllable_start and missing_frames are required; the three marks may be empty.
            m.syllableStart = parseNumber(f[3], false, &ok).value_or(0);
            m.voiceKey = parseNumber(f[4], true, &ok);
            m.acousticOnset = parseNumber(f[5], true, &ok);
            m.kind = QString::fromUtf8(f[6]);
            ok = ok && kKinds.contains(m.kind);
            m.voicingOnset = parseNumber(f[7], true, &ok);
            m.missingFrames = parseNumber(f[8], false, &ok).value_or(0);
        }
        if (!ok)
            return Status::failure(
                QStringLiteral("%1: line %2: not a row of marks").arg(kMarksName).arg(line));
        // A duplicate presentation is only known after the row is accepted, so it is recorded here
        // for the next rows.
        seen.insert(m.presentation);
        marks.push_back(m);
    }
    return marks;
}

QByteArray AnswerRecordings::correctionLog(const std::vector<MarkCorrection> &corrections)
{
    QByteArray out = kCorrectionsHeader + '\n';
    for (const MarkCorrection &c : corrections) {
        // The text fields are escaped so that tabs and line ends cannot split a row. The time is
        // written in UTC, in ISO form with milliseconds.
        out += QByteArray::number(c.presentation) + '\t' + escaped(c.field) + '\t'
            + escaped(c.oldValue) + '\t' + escaped(c.newValue) + '\t' + escaped(c.who) + '\t'
            + c.when.toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n';
    }
    return out;
}

Result<std::vector<MarkCorrection>> AnswerRecordings::parseCorrectionLog(const QByteArray &bytes)
{
    const Result<QList<QByteArray>> rows = rowsOf(bytes, kCorrectionsHeader, kCorrectionsName);
    if (!rows.ok())
        return Status::failure(rows.error());
    std::vector<MarkCorrection> corrections;
    int line = 1;
    for (const QByteArray &row : rows.value()) {
        ++line;
        const QList<QByteArray> f = row.split('\t');
        MarkCorrection c;
        bool ok = f.size() == 6;
        if (ok) {
            c.presentation = f[0].toInt(&ok);
            c.field = unescaped(f[1]);
            c.oldValue = unescaped(f[2]);
            c.newValue = unescaped(f[3]);
            c.who = unescaped(f[4]);
            c.when = QDateTime::fromString(QString::fromUtf8(f[5]), Qt::ISODateWithMs);
            // Several corrections may name the same presentation, and no upper limit is checked,
            // unlike the marks table.
            ok = ok && c.presentation >= 1 && c.when.isValid();
        }
        if (!ok)
            return Status::failure(
                QStringLiteral("%1: line %2: not a correction").arg(kCorrectionsName).arg(line));
        corrections.push_back(c);
    }
    return corrections;
}

Status AnswerRecordings::save(const QString &runFilePath, const AnswerSet &set)
{
    // The stat call both checks that the run file exists and supplies the mode that every file
    // written copies.
    const std::optional<mode_t> mode = modeOf(runFilePath);
    if (!mode)
        return Status::failure(
            QStringLiteral("cannot save the recordings of %1: the run file is not there")
                .arg(runFilePath));
    const QString folder = folderOf(runFilePath);
    const QFileInfo folderInfo(folder);
    // A link or a non-folder at the folder's path is refused, so nothing is written through a link
    // at that path.
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir()))
        return Status::failure(
            QStringLiteral("cannot save recordings in %1: not a folder").arg(folder));
    // Private while it is written; the run file's permissions once it is complete.
    if (!folderInfo.exists() && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return Status::failure(QStringLiteral("cannot create %1: %2")
                                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));

    // The names written in this save; recordings not among them are deleted afterwards.
    QSet<QString> names;
    for (const StoredAnswer &answer : set.answers) {
        // A number outside 1..999 stops the save, and recordings already written in this call
        // stay.
        if (answer.marks.presentation < 1 || answer.marks.presentation > kMaxPresentations)
            return Status::failure(QStringLiteral("cannot save recording %1 in %2")
                                       .arg(answer.marks.presentation)
                                       .arg(folder));
        const QString name = recordingName(answer.marks.presentation);
        // Each recording is encoded whole in memory and written through writeOne, so no
        // half-written FLAC file exists.
        const Result<QByteArray> flac = encodeFlac(answer.samples, answer.sampleRate);
        if (!flac.ok())
            return Status::failure(flac.error());
        const Status written = writeOne(QDir(folder).filePath(name), flac.value(), *mode);
        if (!written.ok())
            return written;
        names.insert(name);
    }
    // The marks name the recordings of the set: they go last.
    Status written =
        writeOne(QDir(folder).filePath(kCorrectionsName), correctionLog(set.corrections), *mode);
    // The marks table is written only if the correction log was written.
    if (written.ok())
        written = writeOne(QDir(folder).filePath(kMarksName), marksTable(set.answers), *mode);
    // A failure returns before the cleanup, so no recording is deleted on a failed save.
    if (!written.ok())
        return written;
    // Recordings of earlier saves whose numbers are not in this set are deleted; a failed delete
    // is ignored.
    for (const QString &name :
         QDir(folder).entryList({ QStringLiteral("answer*.flac") }, QDir::Files)) {
        if (!names.contains(name))
            QFile::remove(QDir(folder).filePath(name));
    }
    // Whoever may read the run file may open its folder; who may besides delete the run file
    // from the folder that holds it (the group of a shared data folder, whatever the umask of
    // the operator who saved it) may delete the recordings with it.
    const mode_t readers = *mode & 0444;
    // Shifting the read bits right by 2 gives the execute bits, and by 1 the write bits, of the
    // same classes. A run file of 0640 in a parent folder of 0770 gives 0640 | 0110 | 0220 = 0770.
    // An unreadable parent folder adds no write bits.
    const mode_t deleters =
        modeOf(QFileInfo(runFilePath).absolutePath()).value_or(0) & (readers >> 1);
    return setMode(folder, *mode | (readers >> 2) | deleters);
}

Result<AnswerSet> AnswerRecordings::load(const QString &runFilePath)
{
    const QString folder = folderOf(runFilePath);
    AnswerSet set;
    // Without a folder the run has no recordings: an empty set, and success.
    if (!QFileInfo(folder).isDir())
        return set;
    auto readAll = [](const QString &path) -> Result<QByteArray> {
        QFile file(path);
        // A missing file reports size 0, so it fails at open with Qt's error text; a file over 64
        // MiB is refused before it is opened.
        if (file.size() > kMaxRecordingBytes || !file.open(QIODevice::ReadOnly))
            return Status::failure(
                QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return file.readAll();
    };
    const Result<QByteArray> marksBytes = readAll(QDir(folder).filePath(kMarksName));
    if (!marksBytes.ok())
        return Status::failure(marksBytes.error());
    const Result<std::vector<AnswerMarks>> marks = parseMarksTable(marksBytes.value());
    if (!marks.ok())
        return Status::failure(QDir(folder).filePath(marks.error()));
    const QString correctionsPath = QDir(folder).filePath(kCorrectionsName);
    // The correction log is optional, but the marks table is required: a folder without it fails.
    if (QFileInfo::exists(correctionsPath)) {
        const Result<QByteArray> bytes = readAll(correctionsPath);
        if (!bytes.ok())
            return Status::failure(bytes.error());
        const Result<std::vector<MarkCorrection>> corrections = parseCorrectionLog(bytes.value());
        if (!corrections.ok())
            return Status::failure(QDir(folder).filePath(corrections.error()));
        set.corrections = corrections.value();
    }
    // Every row of marks needs its recording, and one unreadable file fails the whole load. The
    // sample rate comes from the FLAC header, not from the table.
    for (const AnswerMarks &m : marks.value()) {
        const QString path = QDir(folder).filePath(recordingName(m.presentation));
        const Result<QByteArray> bytes = readAll(path);
        if (!bytes.ok())
            return Status::failure(bytes.error());
        Result<StoredAnswer> answer = decodeFlac(bytes.value());
        if (!answer.ok())
            return Status::failure(QStringLiteral("cannot read %1: %2").arg(path, answer.error()));
        StoredAnswer stored = answer.value();
        stored.marks = m;
        set.answers.push_back(std::move(stored));
    }
    return set;
}

Status AnswerRecordings::remove(const QString &runFilePath)
{
    const QString folder = folderOf(runFilePath);
    const QFileInfo info(folder);
    // A dangling link does not exist but is a link, so it goes on to the refusal below rather than
    // counting as no recordings.
    if (!info.exists() && !info.isSymLink())
        return Status::success();
    auto failure = [&](const QString &reason) {
        return Status::failure(
            QStringLiteral("cannot delete the recordings %1: %2").arg(folder, reason));
    };
    if (info.isSymLink() || !info.isDir())
        return failure(QStringLiteral("not a folder"));
    // Hidden and system entries are listed too, so that the folder is empty before rmdir.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    // Checked before anything goes, so that a refusal leaves the recordings whole.
    for (const QFileInfo &entry : entries)
        if (entry.isDir() && !entry.isSymLink())
            return failure(QStringLiteral("it holds the folder %1").arg(entry.fileName()));
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        if (!file.remove())
            return failure(file.errorString());
    }
    // rmdir removes only an empty folder.
    if (::rmdir(QFile::encodeName(folder).constData()) != 0)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    return Status::success();
}

} // namespace orva
