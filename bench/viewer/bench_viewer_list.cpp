// The viewer's lesson list on a full 999-lesson index with 640 x 480 JPEG pictures, on the
// offscreen platform with the scripted player:
// - BM_LoadLessons: the whole load as the viewer opens (table, list, first selection with its
//   pictures), and its parts: BM_ScanIndex, BM_FillList, BM_DecodePicture;
// - BM_SelectionEvent: one selection event of a lesson not shown before (record read, both
//   pictures) beside BM_DecodePicture, one decode of such a picture;
// - BM_MoveThroughList: the Down key over all 999 entries; counter rss_growth_kB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <unistd.h>
#include <fstream>
#include <memory>

#include "platform/paths.h"
#include "platform/testing/recording_services.h"
#include "player/scripted_player.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "store/file_ops.h"
#include "store/lesson_table.h"
#include "store/library_paths.h"
#include "viewer/viewer_screen.h"

using namespace stepview;

namespace {

QString codeOf(int slot) {
    return QStringLiteral("L-%1").arg(slot);
}

// A drive with 999 lessons; every lesson has a 640 x 480 JPEG picture of its own.
class FullLibrary {
public:
    FullLibrary() {
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd"));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av"));
        QByteArray index;
        for (int n = 1; n <= store::kSettingsRecordNo; ++n) {
            store::LessonRecord record;
            if (n <= store::kSlotCount) {
                record.setField(store::Field::Code, codeOf(n));
                record.setField(store::Field::Description,
                                QStringLiteral("Lesson %1: a basic step with a turn").arg(n));
            }
            index += record.bytes();
        }
        store::replaceFileContent(drive_.filePath(QStringLiteral("cvglim/wd/wd.ddt")), index,
                                  nullptr);
        QImage picture(640, 480, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QLinearGradient(0, 0, 640, 480));
        for (int i = 0; i < 40; ++i) {
            painter.setPen(QColor::fromHsv(i * 9, 200, 200));
            painter.drawEllipse(QPoint(320, 240), i * 8, i * 6);
        }
        painter.end();
        picture.save(drive_.filePath(QStringLiteral("cvglim/av/sample.jpg")), "JPG", 85);
        for (int n = 1; n <= store::kSlotCount; ++n) {
            QFile::copy(drive_.filePath(QStringLiteral("cvglim/av/sample.jpg")),
                        drive_.filePath(QStringLiteral("cvglim/av/%1.jpg").arg(codeOf(n))));
        }
    }
    QString picturePath() const { return drive_.filePath(QStringLiteral("cvglim/av/L-1.jpg")); }

private:
    QTemporaryDir drive_;
};

FullLibrary& library() {
    static FullLibrary made;
    return made;
}

// A shown viewer of stepview1 over the full library.
struct OpenViewer {
    platform::testing::RecordingServices doubles;
    Program program{
        .profile = profile1024(),
        .os = doubles.services(),
        .makePlayer = [](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
            return std::make_unique<player::ScriptedPlayer>(window);
        },
    };
    ViewerScreen viewer{program};
    OpenViewer() {
        library();
        viewer.showForm();
    }
};

void BM_LoadLessons(benchmark::State& state) {
    OpenViewer open;
    for (auto _ : state) {
        open.viewer.tableScanned = 0;
        open.viewer.loadLessons();
    }
}
BENCHMARK(BM_LoadLessons)->Unit(benchmark::kMillisecond);

void BM_ScanIndex(benchmark::State& state) {
    library();
    for (auto _ : state) {
        store::LessonScan scan;
        benchmark::DoNotOptimize(store::scanLessons(scan, nullptr));
    }
}
BENCHMARK(BM_ScanIndex)->Unit(benchmark::kMillisecond);

void BM_FillList(benchmark::State& state) {
    library();
    store::LessonScan scan;
    store::scanLessons(scan, nullptr);
    ui::ListBox list(nullptr);
    for (auto _ : state) {
        list.clearEntries();
        list.addItems(scan.entries);
    }
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

void BM_DecodePicture(benchmark::State& state) {
    const QString path = library().picturePath();
    // A decode of the file itself: QImage keeps no cache of files read.
    for (auto _ : state) {
        QImage picture;
        benchmark::DoNotOptimize(picture.load(path));
        benchmark::DoNotOptimize(QPixmap::fromImage(picture));
    }
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

void BM_SelectionEvent(benchmark::State& state) {
    OpenViewer open;
    // Every selection a lesson of its own, so that no picture comes from a cache.
    int position = 0;
    for (auto _ : state) {
        position = position % 998 + 1;
        open.viewer.lessonList->setListPosition(position);
    }
}
BENCHMARK(BM_SelectionEvent)->Unit(benchmark::kMillisecond);

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_MoveThroughList(benchmark::State& state) {
    OpenViewer open;
    long growth = 0;
    for (auto _ : state) {
        open.viewer.lessonList->setListPosition(0);
        // The first pass warms every cache; the second is measured.
        for (int pass = 0; pass < 2; ++pass) {
            const long before = residentKilobytes();
            for (int i = 1; i < open.viewer.lessonList->count(); ++i) {
                open.viewer.lessonList->setListPosition(i);
            }
            growth = residentKilobytes() - before;
            open.viewer.lessonList->setListPosition(0);
        }
    }
    state.counters["rss_growth_kB"] = static_cast<double>(growth);
}
BENCHMARK(BM_MoveThroughList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
