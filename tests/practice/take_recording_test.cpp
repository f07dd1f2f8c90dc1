#include "practice/take_recording.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <vector>

#include "store/takes.h"
#include "tests/support/test_library.h"

namespace {

using stepview::player::CameraFrame;
using stepview::player::TakeRecorder;
using stepview::practice::TakeRecording;

constexpr qint64 kS = 1000000000;

// A recorder that keeps what it is given and ends as the test says.
class ScriptedRecorder : public TakeRecorder {
public:
    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    bool start(const QString& video, const QString& stamps, double, QString*) override {
        video_ = video;
        stamps_ = stamps;
        state_ = State::Recording;
        return true;
    }
    void add(const CameraFrame& frame, double lessonMs) override {
        stamped.push_back({frame.number, lessonMs});
    }
    void stop() override { state_ = State::Finishing; }
    // Finishes at once unless silent: then it tells nothing, its files written.
    void finishNow(int) override {
        if (state_ != State::Recording && state_ != State::Finishing) return;
        if (!silent) return finish();
        write(video_, "half");
        state_ = State::Failed;
    }
    bool silent = false;
    State state() const override { return state_; }
    qint64 framesAdded() const override { return qint64(stamped.size()); }
    qint64 framesWritten() const override { return qint64(stamped.size()); }

    // The files written, then finished (with a notice) or failed.
    void finish(const QString& notice = {}) {
        write(video_, "webm");
        write(stamps_, "stamps");
        state_ = State::Finished;
        callbacks_.finished(notice);
    }
    void fail(const QString& notice) {
        state_ = State::Failed;
        callbacks_.failed(notice);
    }

    struct Stamped {
        qint64 number;
        double lessonMs;
    };
    std::vector<Stamped> stamped;

private:
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    Callbacks callbacks_;
    QString video_;
    QString stamps_;
    State state_ = State::Idle;
};

// Each frame is stamped with where the lesson was when it was taken, however late it comes.
TEST(TakeRecordingTest, EachFrameStampedWithTheLessonPositionItWasTakenAt) {
    struct Event {
        qint64 atNs;
        double lessonMs;  // the lesson shows this then (or, startsAt, will start from it)
        double rate;
        bool playing;
        qint64 startsAtNs = 0;  // a count-in leads to a start then
        bool onlyTime = false;  // nothing is reported: the time passes
    };
    struct {
        const char* what;
        std::vector<Event> events;
        qint64 takenNs;
        double lessonMs;
    } const cases[] = {
        {"playing at 1.0x", {{10 * kS, 1000, 1.0, true}}, 10 * kS + kS / 2, 1500},
        {"playing at 0.5x", {{10 * kS, 1000, 0.5, true}}, 10 * kS + kS / 2, 1250},
        {"taken before the lesson's last report",
         {{10 * kS, 1000, 1.0, true}},
         10 * kS - kS / 10,
         900},
        {"paused", {{10 * kS, 3000, 1.0, false}}, 12 * kS, 3000},
        {"during a count-in: before the start",
         {{9 * kS, 0, 1.0, false}, {9 * kS, 0, 1.0, false, 12 * kS}},
         10 * kS,
         -2000},
        {"during a count-in at 0.5x, from a loop's start",
         {{9 * kS, 4000, 0.5, false}, {9 * kS, 4000, 0.5, false, 12 * kS}},
         10 * kS,
         3000},
        {"after the count-in's start, the lesson's own reports",
         {{9 * kS, 0, 1.0, false},
          {9 * kS, 0, 1.0, false, 12 * kS},
          {12 * kS + 40000000, 40, 1.0, true}},
         12 * kS + 100000000,
         100},
        {"a seek while playing",
         {{10 * kS, 1000, 1.0, true}, {11 * kS, 8000, 1.0, true}},
         11 * kS + kS / 4,
         8250},
        {"taken between two frames shown, come after both",
         {{10 * kS, 1000, 1.0, true}, {10 * kS + 40000000, 1040, 1.0, true}},
         10 * kS + 30000000,
         1030},
        // The view was too busy to show the lesson's frames for a second: the camera's
        // frames taken meanwhile come after the next, and the last one shown was on screen.
        {"taken while the lesson's frames were held up",
         {{10 * kS, 1000, 1.0, true}, {11 * kS, 2000, 1.0, true}},
         10 * kS + kS / 2,
         1080},
        // The lesson reports each frame it shows; its frames stop coming for half a second
        // though it still plays: the last one shows, and the stamp goes no further than two
        // frames past it.
        {"the lesson's frames stall",
         {{10 * kS, 1000, 1.0, true}, {10 * kS + kS / 2, 1000, 1.0, true, 0, true}},
         10 * kS + kS / 4,
         1080},
        {"the start after a count-in stalls",
         {{9 * kS, 0, 1.0, false},
          {9 * kS, 0, 1.0, false, 12 * kS},
          {12 * kS + kS / 2, 0, 1.0, false, 0, true}},
         12 * kS + kS / 4,
         80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 now = 0;
        ScriptedRecorder recorder;
        TakeRecording recording(recorder, [&] { return now; });
        for (const Event& e : c.events) {
            now = e.atNs;
            if (e.onlyTime) continue;
            if (e.startsAtNs)
                recording.lessonStartsAt(e.startsAtNs, e.lessonMs, e.rate);
            else
                recording.lessonAt(e.lessonMs, e.rate, e.playing);
        }
        EXPECT_NEAR(recording.lessonMsAt(c.takenNs), c.lessonMs, 1e-6);
    }
}

// A take recorded into a lesson's takes folder: listed once complete, with its stamps; a
// recording that fails leaves nothing among the takes.
TEST(TakeRecordingTest, TheTakeGoesInPlaceOnceComplete) {
    stepview::testing::TestLibrary library;
    qint64 now = 10 * kS;
    ScriptedRecorder recorder;
    TakeRecording recording(recorder, [&] { return now; });
    std::vector<stepview::store::Take> finished;
    QStringList notices;
    recording.setCallbacks(
        {.finished = [&](const stepview::store::Take& take,
                         const QString& notice) { finished.push_back(take), notices << notice; },
         .failed = [&](const QString& notice) { notices << notice; }});

    QString error;
    ASSERT_TRUE(recording.start("B-1", 30, &error)) << error.toStdString();
    recording.lessonAt(0, 1.0, true);
    for (qint64 n = 0; n < 3; ++n)
        recording.add({QByteArray("jpeg"), {320, 240}, now + n * kS / 30, n});
    EXPECT_TRUE(stepview::store::listTakes("B-1").isEmpty());
    recording.stop();
    EXPECT_FALSE(recording.isRecording());
    recording.add({QByteArray("jpeg"), {320, 240}, now + kS, 3});  // after the stop: not taken
    ASSERT_EQ(recorder.stamped.size(), 3u);
    EXPECT_NEAR(recorder.stamped[2].lessonMs, 2000.0 / 30, 1e-6);
    recorder.finish("Recording stopped: the disk is full (take)");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(notices, QStringList({"Recording stopped: the disk is full (take)"}));
    const QList<stepview::store::Take> takes = stepview::store::listTakes("B-1");
    ASSERT_EQ(takes.size(), 1);
    EXPECT_EQ(takes.first().name, finished.front().name);
    EXPECT_TRUE(takes.first().name.endsWith(".webm"));
    EXPECT_FALSE(stepview::store::stampsOf(takes.first()).isEmpty());

    // A recording that fails: no take, no file left.
    ASSERT_TRUE(recording.start("B-1", 30, &error)) << error.toStdString();
    recorder.fail("Nothing was recorded");
    EXPECT_EQ(notices.last(), "Nothing was recorded");
    EXPECT_EQ(stepview::store::listTakes("B-1").size(), 1);
    EXPECT_EQ(QDir(library.filePath("cvglim/takes/B-1"))
                  .entryList(QDir::Files | QDir::Hidden | QDir::System)
                  .size(),
              2);  // the first take and its stamps

    // Finished at once (the view closing): in place before it returns; a recorder that
    // tells nothing leaves nothing, its files deleted.
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "a silent recorder" : "a recorder that finishes");
        recorder.silent = silent;
        ASSERT_TRUE(recording.start("B-1", 30, &error)) << error.toStdString();
        recording.add({QByteArray("jpeg"), {320, 240}, now, 0});
        recording.finishNow(1000);
        EXPECT_FALSE(recording.isRecording());
        EXPECT_EQ(stepview::store::listTakes("B-1").size(), 2);  // one more, once
        EXPECT_EQ(QDir(library.filePath("cvglim/takes/B-1"))
                      .entryList(QDir::Files | QDir::Hidden | QDir::System)
                      .size(),
                  4);  // two takes and their stamps, nothing else
    }
}

}  // namespace
