// Figures for the index operations of the viewer: the load scan, storing the list position,
// and the crash-safe replacement that ends a sort or a deletion.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "store/file_ops.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "store/settings.h"

using namespace stepview::store;

namespace {

// A drive with a full-size index (500 lessons) and its working copy, made once.
class LibraryOnDisk {
public:
    LibraryOnDisk() {
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd"));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av"));
        QByteArray bytes;
        for (int n = 1; n <= kSettingsRecordNo; ++n) {
            LessonRecord record;
            if (n <= 500) {
                record.setField(Field::Code, QStringLiteral("L-%1").arg(n));
                record.setField(Field::Description, QStringLiteral("Lesson %1, basic step").arg(n));
            }
            bytes += record.bytes();
        }
        QString error;
        if (!replaceFileContent(drive_.filePath(QStringLiteral("cvglim/wd/wd.ddt")), bytes,
                                &error) ||
            !copyFileReplacing(kIndexPath, kWorkingCopyPath, &error)) {
            qFatal("%s", qPrintable(error));
        }
    }

private:
    QTemporaryDir drive_;
};

LibraryOnDisk& library() {
    static LibraryOnDisk instance;
    return instance;
}

// What the viewer's load does: open the index, read slots 1 to 999 and the settings record.
void BM_ScanSlotsAndSettings(benchmark::State& state) {
    library();
    for (auto _ : state) {
        RecordFile index;
        LessonRecord record;
        index.open(kIndexPath, nullptr);
        int lessons = 0;
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            index.read(slot, record, nullptr);
            if (!record.code().startsWith(u'1')) ++lessons;
        }
        index.read(kSettingsRecordNo, record, nullptr);
        index.close();
        benchmark::DoNotOptimize(lessons);
    }
}
BENCHMARK(BM_ScanSlotsAndSettings)->Unit(benchmark::kMicrosecond);

// Open, write one record, close.
void BM_WriteOneRecord(benchmark::State& state) {
    library();
    LessonRecord record;
    record.setField(Field::Code, QStringLiteral("L-250"));
    for (auto _ : state) {
        RecordFile index;
        index.open(kWorkingCopyPath, nullptr);
        index.write(250, record, nullptr);
        index.close();
    }
}
BENCHMARK(BM_WriteOneRecord)->Unit(benchmark::kMicrosecond);

// Leaving the viewer: read record 9999, write it back with the list index.
void BM_StoreListIndex(benchmark::State& state) {
    library();
    for (auto _ : state) storeListIndex(12, nullptr);
}
BENCHMARK(BM_StoreListIndex)->Unit(benchmark::kMicrosecond);

// The working copy copied over the index: temporary file, sync to disk, rename.
void BM_ReplaceIndexCrashSafely(benchmark::State& state) {
    library();
    for (auto _ : state) copyFileReplacing(kWorkingCopyPath, kIndexPath, nullptr);
}
BENCHMARK(BM_ReplaceIndexCrashSafely)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
