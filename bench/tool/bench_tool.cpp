// Figures for the library tool: check --quick (names only) on a full library whose media
// folder holds many other files besides the lessons' own.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "store/file_ops.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "tools/library_commands.h"

using namespace stepview::store;

namespace {

void writeSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x", 1) != 1) qFatal("%s", qPrintable(path));
}

// 999 lessons, their pictures in upper case (found only regardless of letter case), no
// videos, and 20,000 other files in the media folder; made once.
class CrowdedLibrary {
public:
    CrowdedLibrary() {
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd"));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av"));
        const QString media = drive_.filePath(QStringLiteral("cvglim/av/"));
        QByteArray bytes;
        for (int n = 1; n <= kSettingsRecordNo; ++n) {
            LessonRecord record;
            if (n <= kSlotCount) {
                const QString code = n == 1 ? QStringLiteral("A-0") : QStringLiteral("L-%1").arg(n);
                record.setField(Field::Code, code);
                writeSmallFile(media + code + QStringLiteral(".JPG"));
            }
            bytes += record.bytes();
        }
        for (int n = 0; n < 20000; ++n)
            writeSmallFile(media + QStringLiteral("other-%1.dat").arg(n));
        QString error;
        if (!replaceFileContent(drive_.filePath(QStringLiteral("cvglim/wd/wd.ddt")), bytes,
                                &error)) {
            qFatal("%s", qPrintable(error));
        }
    }

private:
    QTemporaryDir drive_;
};

void BM_CheckCrowdedMediaFolder(benchmark::State& state) {
    static CrowdedLibrary library;
    for (auto _ : state) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        const int code = stepview::tools::runLibraryCommand(
            {QStringLiteral("check"), QStringLiteral("--quick")}, outStream, errStream);
        // 999 missing videos and 20,000 unused files: the check fails, as it should.
        if (code != stepview::tools::kExitCheckFailed) state.SkipWithError("check did not run");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CheckCrowdedMediaFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
