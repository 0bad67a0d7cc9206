// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target of the readers of recorded answers: the marks table, the correction log and a
// FLAC recording. Besides surviving every input it checks that marks and corrections it accepts,
// written out again, read back the same.
#include "records/AnswerRecordings.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace orva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Result<std::vector<AnswerMarks>> marks = AnswerRecordings::parseMarksTable(bytes);
    if (marks.ok()) {
        std::vector<StoredAnswer> answers;
        for (const AnswerMarks &m : marks.value())
            answers.push_back({ m, 44100, {} });
        const Result<std::vector<AnswerMarks>> again =
            AnswerRecordings::parseMarksTable(AnswerRecordings::marksTable(answers));
        if (!again.ok() || again.value() != marks.value())
            std::abort();
    }
    const Result<std::vector<MarkCorrection>> corrections =
        AnswerRecordings::parseCorrectionLog(bytes);
    if (corrections.ok()) {
        const Result<std::vector<MarkCorrection>> again = AnswerRecordings::parseCorrectionLog(
            AnswerRecordings::correctionLog(corrections.value()));
        if (!again.ok() || again.value().size() != corrections.value().size())
            std::abort();
        for (size_t i = 0; i < again.value().size(); ++i) {
            const MarkCorrection &a = again.value()[i];
            const MarkCorrection &b = corrections.value()[i];
            if (a.presentation != b.presentation || a.field != b.field || a.oldValue != b.oldValue
                || a.newValue != b.newValue || a.who != b.who)
                std::abort();
        }
    }
    const Result<StoredAnswer> recording = AnswerRecordings::decodeFlac(bytes);
    if (recording.ok() && recording.value().samples.size() > size_t(64 * 1024 * 1024))
        std::abort();
    return 0;
}
