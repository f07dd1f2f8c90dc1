/*
 * Runs a PulseAudio server private to this process, records what its null sink plays, and finds
 * the counts and beats of a count-in in such a recording. start launches pulseaudio with its
 * runtime and home folders inside a temporary folder, waits for its socket, and sets PULSE_SERVER
 * so that later clients in this process, parec among them, reach it. startRecording spawns parec
 * on the sink's monitor as raw mono float32 at kRate, and stopRecording ends it and turns its
 * buffered output into samples. beatsAfterCounts matches the four count voices near their expected
 * times, then times each beat against a grid one interval apart after "eight".
 */
#include "sound_server.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <cstring>
#include <limits>

#include "media/testing/sound_analysis.h"

namespace stepview::media::testing {

namespace {

// The server's null sink and parec's "<name>.monitor" device are both built from this name, so the
// two always agree.
constexpr char kSink[] = "stepview";
constexpr float kThreshold = 0.05f;  // a burst's level; the silence of a null sink is 0

}  // namespace

// The recorder is killed first; the server is asked to terminate and killed only if it has not
// exited within 3 s, so teardown waits a bounded time.
SoundServer::~SoundServer() {
    if (recorder_) {
        recorder_->kill();
        recorder_->waitForFinished(2000);
    }
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished(2000);
        }
    }
}

bool SoundServer::start(QString* error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // Both programs are checked here, so a missing parec is reported by start rather than later by
    // startRecording.
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        if (error) *error = QStringLiteral("pulseaudio and parec are not installed");
        return false;
    }
    if (!folder_.isValid()) {
        if (error) *error = QStringLiteral("no temporary folder for the sound server");
        return false;
    }
    const QString socket = folder_.filePath(QStringLiteral("native"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server's runtime files and home lookups land in the temporary folder instead of the
    // user's own.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    environment.insert(QStringLiteral("HOME"), folder_.path());
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.setStandardOutputFile(QProcess::nullDevice());
    // With -n no default script runs, so the only modules are the anonymous unix socket at the
    // chosen path and the null sink at kRate; an idle time of -1 keeps the server up between
    // sounds.
    server_.start(program, {"--daemonize=no", "-n", "--use-pid-file=no", "--exit-idle-time=-1",
                            "--realtime=no", "--high-priority=no", "--log-level=error",
                            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                            QStringLiteral("--load=module-null-sink sink_name=%1 rate=%2")
                                .arg(QLatin1String(kSink))
                                .arg(kRate)});
    if (!server_.waitForStarted(5000)) {
        if (error) *error = QStringLiteral("pulseaudio does not start");
        return false;
    }
    // The socket appears only once the protocol module has loaded: it is polled every 20 ms for up
    // to 10 s, and the wait gives up early if the server has exited.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket)) {
        if (deadline.hasExpired() || server_.state() == QProcess::NotRunning) {
            if (error) *error = QStringLiteral("pulseaudio started but made no socket");
            return false;
        }
        QThread::msleep(20);
    }
    // This is set only after the socket exists, so any client that connects afterwards finds a
    // listening server.
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket));
    return true;
}

bool SoundServer::startRecording(QString* error) {
    recorder_ = std::make_unique<QProcess>();
    recorder_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder_->start(QStringLiteral("parec"),
                     {QStringLiteral("--device=%1.monitor").arg(QLatin1String(kSink)), "--raw",
                      "--format=float32le", QStringLiteral("--rate=%1").arg(kRate), "--channels=1",
                      "--latency-msec=10"});
    if (!recorder_->waitForStarted(5000)) {
        if (error) *error = QStringLiteral("parec does not start");
        recorder_.reset();
        return false;
    }
    return true;
}

std::vector<float> SoundServer::stopRecording() {
    if (!recorder_) return {};
    recorder_->terminate();
    recorder_->waitForFinished(3000);
    const QByteArray bytes = recorder_->readAllStandardOutput();
    recorder_.reset();
    // Integer division drops a trailing partial sample: 10 bytes give 2 samples, and 8 bytes are
    // copied.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

BeatsHeard beatsAfterCounts(const std::vector<float>& recording,
                            const std::vector<std::vector<float>>& voices, double intervalMs,
                            int beats) {
    constexpr int kRate = SoundServer::kRate;
    BeatsHeard heard;
    const double perMs = kRate / 1000.0;
    // The first sample above 0.02 is taken as the opening of "five".
    const qint64 onset = firstSoundAt(recording, kRate, 0, 0.02f);
    if (onset < 0 || voices.size() != 4) return heard;
    qint64 eight = -1;
    for (int i = 0; i < 4; ++i) {
        // At 48 samples per ms and a 500 ms interval, count 3 ("eight") is expected 72000 samples
        // after the onset.
        const qint64 expected = onset + qint64(std::llround(i * intervalMs * perMs));
        // The search runs kRate/40 = 1200 samples, 25 ms, either side of the expected start.
        const qint64 at =
            bestMatch(recording, voices[size_t(i)], expected - kRate / 40, expected + kRate / 40);
        if (at < 0) return heard;
        eight = at;
    }
    heard.countsFound = true;
    heard.eightMs = eight / perMs;
    // A block is one millisecond, 48 samples.
    const qint64 block = qint64(perMs);
    for (int k = 0; k < beats; ++k) {
        const double dueMs = heard.eightMs + (k + 1) * intervalMs;
        // With a 500 ms interval the window runs from 50 ms before the grid point to 250 ms after
        // it; intervals under 200 ms open it a quarter interval early instead.
        const qint64 from = qint64((dueMs - std::min(50.0, intervalMs / 4)) * perMs);
        const qint64 to = qint64((dueMs + intervalMs / 2) * perMs);
        const qint64 start = firstSoundAt(recording, kRate, from, kThreshold);
        // NaN and a zero length keep both vectors one entry per beat.
        if (start < 0 || start > to) {
            heard.offsetMs.push_back(std::numeric_limits<double>::quiet_NaN());
            heard.lengthMs.push_back(0);
            continue;
        }
        // The burst lasts until its level stays down for 5 ms.
        qint64 end = start;
        // The scan stops once 5 quiet blocks in a row have passed the last loud one, or at the
        // recording's end.
        for (qint64 at = start; at + block <= qint64(recording.size()) && at - end < 5 * block;
             at += block)
            if (rms(recording, at, at + block) > kThreshold / 2) end = at + block;
        // A positive offset means the burst came late.
        heard.offsetMs.push_back(start / perMs - dueMs);
        heard.lengthMs.push_back((end - start) / perMs);
    }
    return heard;
}

}  // namespace stepview::media::testing
