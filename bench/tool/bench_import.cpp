// Figures for lessons coming in, printed as a table (no timed assertion):
//   - 100 short videos (made with ffmpeg): copying them plus one discovery each (GStreamer's
//     discoverer, as the media probe asks it), against `stepview-library import` of them into
//     a fresh library, bare (a frame of each becomes its picture) and with a JPEG beside each;
//     the rounds interleaved, medians printed;
//   - the resident memory of the import, sampled over its run, and its peak;
//   - `check` of a full library (999 lessons) with decoding against `check --quick`.
// Usage: bench_import [--rounds N] [--check-rounds N] [--videos N] [--other-tool PATH]
// --other-tool: the import of another build of stepview-library (an earlier commit) is timed
// in the same rounds.
// It needs ffmpeg (bash scripts/setup.sh test installs it).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/clocks.h"
#include "media/media_probe.h"
#include "store/file_ops.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"

using stepview::bench::wallSeconds;

namespace {

// Prints the reason and ends the whole process with status 2. std::exit does not unwind the stack,
// so no destructor of main's locals runs before the exit.
[[noreturn]] void die(const QString& what) {
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(what));
    std::exit(2);
}

// Linux only: the first three fields of /proc/loadavg are the 1, 5 and 15 minute load averages.
// Where the file cannot be opened the table shows "?".
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// Takes the values by copy, so sorting leaves the caller's vector in round order. For example, {3,
// 1, 2} sorts to 1, 2, 3 and gives values[1] = 2; {4, 1, 3, 2} has middle 2 and gives (2 + 3) / 2
// = 2.5. An empty vector gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs a program to its end, with no time limit. Its standard output is thrown away and its
// standard error passes through to ours. Exit codes 0 and 1 both count as success; a crash or any
// code above 1 stops the benchmark.
void runOrDie(const QString& program, const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() > 1) {
        die(QStringLiteral("%1 %2 failed").arg(program, arguments.join(u' ')));
    }
}

// The videos: one ffmpeg run cut into pieces of two seconds, each a whole MPEG-1 file.
void makeVideos(const QString& folder, int count) {
    // One source of count * 2 seconds is cut every 2 seconds, so 100 videos come from 200 s and
    // are named L000.mpg to L099.mpg. A keyframe every 25 frames at 25 frames a second lets each
    // cut start on a keyframe. Resetting timestamps makes every piece start at zero.
    QDir().mkpath(folder);
    runOrDie(QStringLiteral(STEPVIEW_FFMPEG),
             {"-y",
              "-loglevel",
              "error",
              "-f",
              "lavfi",
              "-i",
              QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(count * 2),
              "-c:v",
              "mpeg1video",
              "-g",
              "25",
              "-f",
              "segment",
              "-segment_time",
              "2",
              "-reset_timestamps",
              "1",
              "-segment_format",
              "mpeg",
              folder + "/L%03d.mpg"});
    // Only a shortfall is fatal; extra pieces are left in the folder.
    if (QDir(folder).entryList(QDir::Files).size() < count) die("ffmpeg made too few videos");
}

// Encodes a single frame once and copies it beside every video under the video's base name, so
// L001.mpg gets L001.jpg. The source frame is then removed, which leaves only video and picture
// pairs to import.
void addPictures(const QString& folder) {
    const QString first = folder + QStringLiteral("/picture.jpg");
    runOrDie(QStringLiteral(STEPVIEW_FFMPEG), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                               "testsrc=size=320x240", "-frames:v", "1", first});
    for (const QString& video : QDir(folder).entryList({"*.mpg"}, QDir::Files))
        QFile::copy(first, folder + u'/' + QFileInfo(video).completeBaseName() + ".jpg");
    QFile::remove(first);
}

// The baseline: every file of the folder copied, and each video discovered once.
double copyAndDiscover(const QString& from, const QString& to) {
    // The clock starts after the folder is made but includes building the probe. Each video is
    // probed at its source path, not at its copy.
    QDir().mkpath(to);
    const double start = wallSeconds();
    stepview::media::MediaProbe probe;
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + u'/' + name, to + u'/' + name)) die("cannot copy " + name);
        if (name.endsWith(".mpg")) {
            const stepview::media::VideoFacts facts = probe.probeVideo(from + u'/' + name);
            if (!facts.problem.isEmpty()) die(name + ": " + facts.problem);
        }
    }
    return wallSeconds() - start;
}

// The child process inherits our environment, with STEPVIEW_DRIVE_C pointing at the given folder,
// so each run works on its own drive.
QProcessEnvironment driveEnvironment(const QString& drive) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive);
    return environment;
}

// A line such as "VmRSS:    12345 kB" is cut after the field name, trimmed to "12345 kB" and split
// at the space, which gives 12345. The result is -1 when the process has already gone or the field
// is absent.
qint64 statusKb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

struct ImportRun {
    double seconds = 0;
    qint64 peakKb = 0;
    std::vector<qint64> rssKb;  // sampled every 20 ms
};

// An import into a fresh library (init and the home lesson first, not timed).
ImportRun importInto(const QString& drive, const QString& from, const QString& homeVideo,
                     const QString& tool = QStringLiteral(STEPVIEW_LIBRARY_TOOL)) {
    // Init and the home lesson A-0 run before the clock starts, so only the import itself is
    // timed. The clock then starts before the process launches, so its start-up counts.
    const QProcessEnvironment environment = driveEnvironment(drive);
    QDir().mkpath(drive);
    runOrDie(tool, {"init"}, environment);
    runOrDie(tool, {"add", "A-0", "Home", homeVideo}, environment);
    ImportRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const double start = wallSeconds();
    process.start(tool, {"import", from});
    if (!process.waitForStarted(-1)) die("cannot start the library tool");
    const qint64 pid = process.processId();
    // Samples memory every 20 ms until the import ends. Failed reads give -1: the rss > 0 test
    // drops them, and max keeps them out of the peak, which starts at 0. VmHWM already holds the
    // kernel's high-water mark, so the last readable sample is the peak.
    while (!process.waitForFinished(20)) {
        const qint64 rss = statusKb(pid, "VmRSS:");
        const qint64 peak = statusKb(pid, "VmHWM:");
        if (rss > 0) run.rssKb.push_back(rss);
        run.peakKb = std::max(run.peakKb, peak);
    }
    run.seconds = wallSeconds() - start;
    // Stricter than runOrDie: here exit code 1 also fails.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        die("the import failed");
    return run;
}

// A full library by hand: 999 lessons, each with a copy of one picture and one video.
void makeFullLibrary(const QString& drive, const QString& picture, const QString& video) {
    using namespace stepview::store;
    // Writes every record from slot 1 up to the settings record. Slots past kSlotCount stay empty,
    // so the settings record sits at its own position in the file. Slot 1 is A-0, the home lesson
    // code the import runs also add.
    QDir(drive).mkpath("cvglim/wd");
    QDir(drive).mkpath("cvglim/av");
    QByteArray bytes;
    for (int n = 1; n <= kSettingsRecordNo; ++n) {
        LessonRecord record;
        if (n <= kSlotCount) {
            const QString code = n == 1 ? QStringLiteral("A-0") : QStringLiteral("L-%1").arg(n);
            record.setField(Field::Code, code);
            record.setField(Field::Description, QStringLiteral("Lesson ") + code);
            QFile::copy(picture, drive + "/cvglim/av/" + code + ".jpg");
            QFile::copy(video, drive + "/cvglim/av/" + code + ".mpg");
        }
        bytes += record.bytes();
    }
    QString error;
    if (!replaceFileContent(drive + "/cvglim/wd/wd.ddt", bytes, &error)) die(error);
}

// The time includes starting the tool process.
double timeCheck(const QString& drive, const QStringList& arguments) {
    const double start = wallSeconds();
    runOrDie(QStringLiteral(STEPVIEW_LIBRARY_TOOL), arguments, driveEnvironment(drive));
    return wallSeconds() - start;
}

// The samples stay in time order, so indexes size * 1/10, 3/10 and so on up to 9/10 are points
// along the run, not percentiles. With 50 samples they are 5, 15, 25, 35 and 45. Kilobytes are
// divided by 1024 to print MiB.
QString samplesLine(const std::vector<qint64>& rss) {
    if (rss.empty()) return QStringLiteral("(no samples)");
    QStringList parts;
    for (int decile = 1; decile <= 9; decile += 2)
        parts << QString::number(rss[rss.size() * decile / 10] / 1024.0, 'f', 1);
    return parts.join(QStringLiteral(" / ")) + QStringLiteral(" MiB");
}

// Reads the value that follows the name. The fallback applies when the name is absent or is the
// last argument. A value that is not a number reads as 0.
int option(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = option(arguments, "--rounds", 5);
    const int checkRounds = option(arguments, "--check-rounds", 2);
    const int videos = option(arguments, "--videos", 100);
    // The other tool's path is made absolute before any process is started with it.
    const qsizetype otherAt = arguments.indexOf("--other-tool");
    const QString otherTool = otherAt >= 0 && otherAt + 1 < arguments.size()
                                  ? QFileInfo(arguments[otherAt + 1]).absoluteFilePath()
                                  : QString();

    QTemporaryDir work;
    if (!work.isValid()) die("no temporary folder");
    const QString bare = work.filePath("bare"), pictured = work.filePath("pictured");
    std::printf("making %d videos of 2 s (320x240, MPEG-1)...\n", videos);
    std::fflush(stdout);
    // Two folders get the same videos; only the second gets a JPEG beside each one.
    makeVideos(bare, videos);
    makeVideos(pictured, videos);
    addPictures(pictured);
    // The home lesson's video is the first bare piece, shared by every import run.
    const QString homeVideo = bare + "/L000.mpg";

    std::vector<double> baseBare, basePictured, importBare, importPictured, otherBare,
        otherPictured;
    std::vector<QString> loads;
    ImportRun lastBare, lastPictured;
    // Each round runs the baseline and the import back to back, so changes in machine load reach
    // both alike.
    for (int round = 0; round < rounds; ++round) {
        const QString r = work.filePath(QStringLiteral("r%1").arg(round));
        baseBare.push_back(copyAndDiscover(bare, r + "/copy-bare"));
        // Overwritten each round, so only the last round's memory samples are printed.
        lastBare = importInto(r + "/drive-bare", bare, homeVideo);
        importBare.push_back(lastBare.seconds);
        basePictured.push_back(copyAndDiscover(pictured, r + "/copy-pictured"));
        lastPictured = importInto(r + "/drive-pictured", pictured, homeVideo);
        importPictured.push_back(lastPictured.seconds);
        if (!otherTool.isEmpty()) {
            otherBare.push_back(importInto(r + "/other-bare", bare, homeVideo, otherTool).seconds);
            otherPictured.push_back(
                importInto(r + "/other-pictured", pictured, homeVideo, otherTool).seconds);
            std::printf("round %d: the other tool's import %.2f s, with pictures %.2f s\n",
                        round + 1, otherBare.back(), otherPictured.back());
        }
        loads.push_back(loadAverage());
        std::printf(
            "round %d: copy+discover %.2f s, import %.2f s; with pictures: copy+discover "
            "%.2f s, import %.2f s (load %s)\n",
            round + 1, baseBare.back(), importBare.back(), basePictured.back(),
            importPictured.back(), qPrintable(loads.back()));
        std::fflush(stdout);
        // Each round's copies and drives are removed at its end, so disk use stays at one round's
        // worth.
        QDir(r).removeRecursively();
    }
    std::printf("\n%d videos, medians of %d interleaved rounds:\n", videos, rounds);
    std::printf("  bare videos:  copy+discover %.2f s, import %.2f s, ratio %.2f\n",
                median(baseBare), median(importBare), median(importBare) / median(baseBare));
    std::printf("  with a JPEG:  copy+discover %.2f s, import %.2f s, ratio %.2f\n",
                median(basePictured), median(importPictured),
                median(importPictured) / median(basePictured));
    if (!otherTool.isEmpty()) {
        std::printf("  %s: import %.2f s (bare), %.2f s (with a JPEG)\n", qPrintable(otherTool),
                    median(otherBare), median(otherPictured));
    }
    // The peak printed is the bare import's alone; the pictured run contributes only its samples.
    std::printf(
        "  import memory, last round: peak %.1f MiB; resident at 10/30/50/70/90 %% of "
        "the run: %s (bare), %s (with a JPEG)\n",
        lastBare.peakKb / 1024.0, qPrintable(samplesLine(lastBare.rssKb)),
        qPrintable(samplesLine(lastPictured.rssKb)));
    std::printf("  load average after each round: %s\n",
                qPrintable(QStringList(loads.begin(), loads.end()).join(QStringLiteral("; "))));
    std::fflush(stdout);

    // A count of 0 skips the check figures and the full library.
    if (checkRounds > 0) {
        const QString full = work.filePath("full");
        // The picture comes from the pictured folder, because the bare folder holds only videos.
        makeFullLibrary(full, pictured + "/L000.jpg", bare + "/L000.mpg");
        std::vector<double> decoding, quick;
        for (int round = 0; round < checkRounds; ++round) {
            decoding.push_back(timeCheck(full, {"check"}));
            quick.push_back(timeCheck(full, {"check", "--quick"}));
        }
        std::printf(
            "\ncheck of a full library (999 lessons), medians of %d interleaved rounds: "
            "with decoding %.2f s, --quick %.3f s (load %s)\n",
            checkRounds, median(decoding), median(quick), qPrintable(loadAverage()));
    }
    return 0;
}
