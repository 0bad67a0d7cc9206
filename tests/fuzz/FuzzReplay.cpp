// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a fuzz target over given files and folders without libFuzzer, so that the ordinary and the
// sanitizer builds compile every target against today's readers and replay its seeds. A target
// that finds a fault aborts (its own checks) or trips a sanitizer; a missing input is an error.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replay(const QString &path, int &count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
    ++count;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList files =
                QDir(path).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QFileInfo &entry : files) {
                if (entry.fileName() != QLatin1String("README") && !replay(entry.filePath(), count))
                    return 1;
            }
        } else if (!replay(path, count)) {
            return 1;
        }
    }
    std::printf("%d inputs replayed\n", count);
    // Nothing at all to replay means the test was pointed at the wrong place.
    return count > 0 ? 0 : 1;
}
