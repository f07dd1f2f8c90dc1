// Figures for the index operations of the viewer: the load scan, storing the list position,
// the crash-safe replacement that ends a sort or a deletion, and the sort itself.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "store/deletion.h"
#include "store/file_ops.h"
#include "store/library_paths.h"
#include "store/rebuild.h"
#include "store/record_file.h"
#include "store/settings.h"

using namespace stepview::store;

namespace {

// A drive with a full-size index and its working copy, made once: lessons lesson slots
// filled, their codes out of order.
class LibraryOnDisk {
public:
    explicit LibraryOnDisk(int lessons) {
        use();
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd"));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av"));
        for (int n = 1; n <= kSettingsRecordNo; ++n) {
            LessonRecord record;
            if (n <= lessons) {
                const int number = n * 331 % 1000;
                record.setField(Field::Code, QStringLiteral("L-%1").arg(number));
                record.setField(Field::Description,
                                QStringLiteral("Lesson %1, basic step").arg(number));
            }
            index_ += record.bytes();
        }
        QString error;
        if (!replaceFileContent(drive_.filePath(QStringLiteral("cvglim/wd/wd.ddt")), index_,
                                &error) ||
            !copyFileReplacing(kIndexPath, kWorkingCopyPath, &error)) {
            qFatal("%s", qPrintable(error));
        }
    }

    // Makes this drive the one the store works on.
    void use() { qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path())); }

    // Gives a lesson a picture and a video.
    void writeMedia(const QString& code) {
        for (const char* extension : {".jpg", ".mpg"}) {
            QFile file(
                drive_.filePath(QStringLiteral("cvglim/av/") + code + QLatin1String(extension)));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'm')) != 4096) {
                qFatal("cannot write a media file");
            }
        }
    }

    // Puts the index back as it was made, on disk, so that the next sort starts from there.
    void restoreIndex() {
        QString error;
        if (!replaceFileContent(drive_.filePath(QStringLiteral("cvglim/wd/wd.ddt")), index_,
                                &error)) {
            qFatal("%s", qPrintable(error));
        }
    }

private:
    QTemporaryDir drive_;
    QByteArray index_;
};

LibraryOnDisk& library() {
    static LibraryOnDisk instance(500);
    instance.use();
    return instance;
}

LibraryOnDisk& fullLibrary() {
    static LibraryOnDisk instance(kSlotCount);
    instance.use();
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

// The sort button: 999 lessons out of order put in code order; we.ddt and wc.ddt written
// and flushed, the index replaced crash-safely. Each sort starts from the index out of order,
// put back untimed. It runs before the replacement below, whose thousands of files made and
// deleted slow down the making of files for a while afterwards.
void BM_SortFullIndex(benchmark::State& state) {
    LibraryOnDisk& full = fullLibrary();
    for (auto _ : state) {
        full.restoreIndex();
        QElapsedTimer timer;
        timer.start();
        const RebuildResult result = rebuildIndex();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!result.ok || result.lessons != kSlotCount) state.SkipWithError("the sort failed");
    }
}
BENCHMARK(BM_SortFullIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

// The delete button's YES: one lesson of 999 taken out, the rest packed and sorted, we.ddt and
// wc.ddt written and flushed, the index replaced crash-safely, the lesson's two media files
// deleted. Each deletion starts from the full index, put back untimed.
void BM_DeleteLessonFromFullIndex(benchmark::State& state) {
    LibraryOnDisk& full = fullLibrary();
    const QString code = QStringLiteral("L-500");
    for (auto _ : state) {
        full.restoreIndex();
        full.writeMedia(code);
        QElapsedTimer timer;
        timer.start();
        const DeletionResult result = deleteLesson(code);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (result.outcome != DeletionResult::Outcome::Deleted || result.mediaDeleted.size() != 2) {
            state.SkipWithError("the deletion failed");
        }
    }
}
BENCHMARK(BM_DeleteLessonFromFullIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

// The working copy copied over the index: temporary file, sync to disk, rename.
void BM_ReplaceIndexCrashSafely(benchmark::State& state) {
    library();
    for (auto _ : state) copyFileReplacing(kWorkingCopyPath, kIndexPath, nullptr);
}
BENCHMARK(BM_ReplaceIndexCrashSafely)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
