#pragma once

// What the practice view's benchmarks share: a drive root with lessons of generated video,
// the clock of the first paint that shows a change, waits on the event loop, the resident
// memory of the process and medians.
#include <QApplication>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "player/media_engine.h"

class QWidget;

namespace stepview::media {
class GstMediaEngine;
}

namespace stepview::bench {

// The application object of the practice benchmarks. It notes when a paint that shows what a
// measurement awaits has reached the screen: a probe, asked after each paint of a widget,
// accepts the paint; the time taken is when the event that painted it (the window's update
// or expose, which also hands the window's picture to the display) has been handled.
class PaintClock final : public QApplication {
public:
    PaintClock(int& argc, char** argv);

    // True: this paint of the widget shows what is awaited.
    using Probe = std::function<bool(QWidget* painted)>;
    // From now on, the first accepted paint is timed. An empty probe disarms.
    void arm(Probe probe);
    // Runs the event loop until an accepted paint has reached the screen; its monotonic time
    // in seconds, or -1 when none came within timeoutMs.
    double waitShown(int timeoutMs);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Probe probe_;
    bool accepted_ = false;
    double shownAt_ = -1;
    int depth_ = 0;
};

// A window manager on the display, which full screen needs: openbox, where it is installed
// (bash scripts/setup.sh bench). Start it before the application object, so that the
// application sees what it supports; it ends with this object.
class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager();
    // Starts it and waits until it manages the display; false, and why on stderr, otherwise.
    bool start();

private:
    int pid_ = -1;
};

// True when the command line holds the option (for options read before the application
// object is made).
bool hasOption(int argc, char** argv, const char* option);

// Runs the event loop until done() holds (checked every few milliseconds) or timeoutMs has
// passed; whether done() holds.
bool runUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for ms milliseconds.
void runFor(int ms);

// A drive root of its own (STEPVIEW_DRIVE_C) with the library's folders.
class BenchLibrary {
public:
    BenchLibrary();
    bool valid() const { return drive_.isValid(); }
    QString path(const QString& relative) const { return drive_.filePath(relative); }
    // Writes the lesson index with these lessons in slots 1, 2, ...
    void writeIndex(const QStringList& codes) const;
    // Makes CODE.mpg: an MPEG-1 program stream with a moving test picture and a tone, 25
    // frames a second. False (and why on stderr) when ffmpeg fails.
    bool makeLesson(const QString& code, QSize size, int seconds) const;
    // The lesson's video on this host.
    QString lessonFile(const QString& code) const;
    // Drops what the practice view remembers of every lesson.
    void forgetPractice() const;

private:
    QTemporaryDir drive_;
};

// The media engine of the programs, linked in; its practice copies go to a folder of the
// run's own. made, when given, is set to the latest engine made.
player::MediaEngineFactory benchEngineFactory(const QString& copyFolder,
                                              media::GstMediaEngine** made = nullptr);

// The process's resident memory, in MiB.
double residentMiB();
// The CPU time (user and system, all threads) of a process, in seconds; -1 when unreadable.
double processCpuSeconds(qint64 pid);

// The process id of the virtual X server of this display (Xvfb), or -1.
qint64 displayServerPid();

double median(std::vector<double> values);
double maximum(const std::vector<double>& values);
// "load 1.23 0.98 0.77" from /proc/loadavg.
QString loadAverage();

}  // namespace stepview::bench
