/*
 * Shared helpers for the practice benchmarks: a QApplication subclass that times when an awaited
 * paint reaches the screen, a spawned openbox process, event-loop waits, a temporary drive root
 * with generated lesson videos, a factory for the GStreamer engine, and readers of /proc for
 * memory, CPU time, the Xvfb process and load. PaintClock is armed with a probe, then waitShown
 * spins the event loop through runUntil until notify has stamped a time, and disarms the clock
 * before it returns. BenchLibrary sets STEPVIEW_DRIVE_C in its constructor, so only code that
 * reads the variable after it is made sees this root. median and maximum return -1 for no values.
 */
#include "bench/practice/practice_bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/support/clocks.h"
#include "bench/support/lesson_index.h"
#include "media/gst_media_engine.h"
#include "platform/paths.h"
#include "player/headless_media.h"
#include "player/video_player.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/practice_memory.h"
#include "store/record_file.h"

namespace stepview::bench {

PaintClock::PaintClock(int& argc, char** argv) : QApplication(argc, argv) {}

// Resets both the acceptance and the timestamp, so a paint accepted under an earlier probe never
// carries over into the next measurement.
void PaintClock::arm(Probe probe) {
    probe_ = std::move(probe);
    accepted_ = false;
    shownAt_ = -1;
}

// Wraps every event delivery; depth_ counts how deeply deliveries are nested, because a paint is
// usually delivered from inside an update or expose event that is itself still being handled.
bool PaintClock::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    // The probe is asked only after the paint has been handled, so it sees the widget's state as
    // painted; once a paint is accepted the probe is no longer asked.
    if (probe_ && !accepted_ && type == QEvent::Paint && receiver->isWidgetType() &&
        probe_(static_cast<QWidget*>(receiver)))
        accepted_ = true;
    // The paint is on the screen once the outermost event that led to it is handled: the
    // window's backing store has then been flushed to the display.
    if (accepted_ && shownAt_ < 0 && depth_ == 0) shownAt_ = wallSeconds();
    return handled;
}

// Returns -1 when the timeout passes first, since shownAt_ then keeps the value arm gave it;
// either way the clock is disarmed before returning.
double PaintClock::waitShown(int timeoutMs) {
    runUntil([this] { return shownAt_ >= 0; }, timeoutMs);
    const double shown = shownAt_;
    arm({});
    return shown;
}

bool WindowManager::start() {
    // mkdtemp replaces the XXXXXX in place, so the name has to be a writable array rather than a
    // string literal.
    char folder[] = "/tmp/stepview-wm-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "cannot make a temporary folder for the window manager\n");
        return false;
    }
    // openbox runs its start-up command once it manages the display.
    const std::string ready = std::string(folder) + "/ready";
    const std::string startup = "touch " + ready;
    const char* args[] = {"openbox", "--startup", startup.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // openbox's output and errors go to /dev/null so they do not mix with the benchmark's printed
    // figures.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed =
        posix_spawnp(&pid, "openbox", &quiet, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&quiet);
    bool up = false;
    if (failed) {
        std::fprintf(stderr,
                     "cannot start openbox (%s): no full screen on this display "
                     "(bash scripts/setup.sh bench installs it)\n",
                     std::strerror(failed));
    } else {
        pid_ = pid;
        // Polls for the ready file every 20 ms, at most 500 times: 500 x 20 ms gives the 10 s
        // named in the message below.
        for (int waited = 0; waited < 500 && !up; ++waited) {
            up = access(ready.c_str(), F_OK) == 0;
            int status = 0;
            // A child that has already exited is reaped here with WNOHANG; resetting pid_ keeps
            // the destructor from signalling or waiting on it.
            if (!up && waitpid(pid_, &status, WNOHANG) == pid_) {
                std::fprintf(stderr, "openbox ended at its start (another window manager?)\n");
                pid_ = -1;
                break;
            }
            const timespec pause{0, 20'000'000};
            if (!up) nanosleep(&pause, nullptr);
        }
        if (!up && pid_ > 0) std::fprintf(stderr, "openbox did not start within 10 s\n");
    }
    // The marker and its folder are only needed for the wait, so they are removed whether or not
    // openbox came up.
    unlink(ready.c_str());
    rmdir(folder);
    return up;
}

// Ends openbox only when start spawned it and it did not exit early; waitpid then reaps it so no
// zombie is left.
WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

bool hasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// done is checked once before any loop is made, so a condition that already holds returns at once.
// Afterwards done() is asked again, so a timeout gives false unless the condition came true at the
// very end.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    const double deadline = wallSeconds() + timeoutMs / 1000.0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || wallSeconds() > deadline) loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

// Unlike a sleep, the loop keeps delivering events, paints and timers for the whole interval.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// With no temporary folder the variable is left untouched and valid() reports false.
BenchLibrary::BenchLibrary() {
    if (!drive_.isValid()) return;
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
    // The wd and av folders are made under cvglim; lessonFile puts each lesson's video in av.
    QDir().mkpath(drive_.filePath("cvglim/wd"));
    QDir().mkpath(drive_.filePath("cvglim/av"));
}

void BenchLibrary::writeIndex(const QStringList& codes) const {
    writeLessonIndex(codes);
}

QString BenchLibrary::lessonFile(const QString& code) const {
    return drive_.filePath("cvglim/av/" + code + ".mpg");
}

bool BenchLibrary::makeLesson(const QString& code, QSize size, int seconds) const {
    const bool made = player::testing::makeLessonVideo(lessonFile(code), seconds, size, 4, 12);
    if (!made) std::fprintf(stderr, "cannot make %s with ffmpeg\n", qPrintable(lessonFile(code)));
    return made;
}

void BenchLibrary::forgetPractice() const {
    QFile::remove(platform::findPath(store::kPracticePath));
}

player::MediaEngineFactory benchEngineFactory(const QString& copyFolder,
                                              media::GstMediaEngine** made) {
    // Each call makes a new engine; made, when given, is overwritten with the latest one, while
    // ownership goes to the caller through the unique_ptr.
    return [copyFolder, made]() -> std::unique_ptr<player::MediaEngine> {
        auto engine = std::make_unique<media::GstMediaEngine>(copyFolder);
        if (!engine->started()) throw player::PlayerError("GStreamer could not be started");
        if (made) *made = engine.get();
        return engine;
    };
}

// The second field of statm is the resident set in pages; for example 25600 pages of 4096 bytes
// give 25600 x 4096 / 2^20 = 100 MiB. An unreadable file gives 0 rather than -1.
double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

double processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields of the line, 12th and 13th here.
    if (fields.size() < 13) return -1;
    // fields[0] is the state, field 3 of the line, so utime (field 14) sits at index 11 and stime
    // at 12; both count clock ticks, turned into seconds by the tick rate.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

qint64 displayServerPid() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return -1;
    // Scans every entry of /proc; names that are not numbers, such as self, are skipped.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        // cmdline holds the arguments separated by NUL bytes; a match needs the program path to
        // end in Xvfb and one argument to equal DISPLAY exactly, such as :99.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.front().endsWith("Xvfb") && args.contains(display)) return id;
    }
    return -1;
}

// Takes the vector by value so sorting leaves the caller's data alone; for {3, 1, 4, 2} the sorted
// middle pair 2 and 3 gives 2.5, and an odd count returns the middle element.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double maximum(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Missing fields come out empty through QList::value rather than failing.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("load unknown");
    const QList<QByteArray> fields = file.readAll().split(' ');
    return QStringLiteral("load %1 %2 %3")
        .arg(QString::fromLatin1(fields.value(0)), QString::fromLatin1(fields.value(1)),
             QString::fromLatin1(fields.value(2)));
}

}  // namespace stepview::bench
