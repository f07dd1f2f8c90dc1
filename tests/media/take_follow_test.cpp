// A take following its lesson on two real engines: a 25 fps lesson and a 30 fps take, both
// of numbered frames, the take kept on the lesson's count through seeks, steps and plays.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <memory>

#include "media/gst_media_engine.h"
#include "media/practice_copy.h"
#include "numbered_video.h"
#include "player/headless_media.h"
#include "practice/take_pair.h"
#include "run_until.h"

namespace stepview::media {
namespace {

using practice::SideTiming;
using practice::TakePair;
using testing::frameNumber;
using testing::makeNumberedVideo;
using testing::NumberedVideo;
using testing::runUntil;

const bool kHeadless = (player::testing::prepareHeadlessMedia(), true);

constexpr double kLessonFrameMs = 40;         // 25 fps
constexpr double kTakeFrameMs = 1000.0 / 30;  // 30 fps
constexpr int kWaitMs = 5000;                 // a wait that should end long before it

// An engine, the number of the frame it shows, and what to do when it shows one.
struct Side {
    explicit Side(const QString& copies) : engine(copies) {
        engine.setCallbacks({
            .changed =
                [this] {
                    if (onChange) onChange();
                },
            .failed = {},
            .frame =
                [this](const QImage& image) {
                    number = frameNumber(image);
                    if (onFrame) onFrame();
                },
            .ended = {},
        });
    }
    GstMediaEngine engine;
    int number = -1;
    std::function<void()> onFrame;
    std::function<void()> onChange;
};

class TakeFollowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(folder_->isValid());
        // Matroska copies, as the engine plays a lesson: exact seeks.
        ASSERT_TRUE(makeNumberedVideo(file("lesson.mpg"), NumberedVideo::lasting(8)));
        NumberedVideo take = NumberedVideo::lasting(8);
        take.fps = 30;
        ASSERT_TRUE(makeNumberedVideo(file("take.mpg"), take));
        const std::atomic<bool> cancel{false};
        for (const QString name : {"lesson", "take"})
            ASSERT_EQ(copyToMatroska(file(name + ".mpg"), file(name + ".mkv"), cancel), QString());
    }
    static void TearDownTestSuite() { delete folder_; }
    static QString file(const QString& name) { return folder_->filePath(name); }

    void SetUp() override {
        ASSERT_TRUE(cache_.isValid());
        lesson_ = std::make_unique<Side>(cache_.path());
        take_ = std::make_unique<Side>(cache_.path());
        pair_ = std::make_unique<TakePair>(lesson_->engine, take_->engine);
        // As the practice view passes them on.
        lesson_->onFrame = [this] { pair_->lessonFrameShown(lesson_->engine.frameTime()); };
        lesson_->onChange = [this] { pair_->lessonChanged(); };
        lesson_->engine.setSource(QUrl::fromLocalFile(file("lesson.mkv")));
        lesson_->engine.seek(0);
        ASSERT_TRUE(runUntil([&] { return lesson_->number == 0; }));
    }
    void TearDown() override {
        pair_.reset();
        take_.reset();
        lesson_.reset();
    }

    // The lesson shows its frame number wanted, and the take the frame of the same count
    // (within slack frames).
    ::testing::AssertionResult together(int wanted, int slack = 0) {
        if (!runUntil([&] { return lesson_->number == wanted; }, kWaitMs))
            return ::testing::AssertionFailure()
                   << "the lesson shows " << lesson_->number << ", not " << wanted;
        const qint64 takeMs = pair_->clock().takeFrameMs(qint64(wanted * kLessonFrameMs), 8000);
        const int takeWanted = int(std::lround(double(takeMs) / kTakeFrameMs));
        if (!runUntil([&] { return std::abs(take_->number - takeWanted) <= slack; }, kWaitMs))
            return ::testing::AssertionFailure()
                   << "at the lesson's frame " << wanted << " the take shows " << take_->number
                   << ", not " << takeWanted;
        return ::testing::AssertionSuccess();
    }

    static inline QTemporaryDir* folder_ = nullptr;
    QTemporaryDir cache_;
    std::unique_ptr<Side> lesson_;
    std::unique_ptr<Side> take_;
    std::unique_ptr<TakePair> pair_;
};

TEST_F(TakeFollowTest, TheTakeShowsTheLessonsCountAfterSeeksStepsAndPlays) {
    const struct {
        const char* what;
        SideTiming lesson;
        SideTiming take;
    } cases[] = {
        {"the same start and tempo", {-1, 0, 25}, {-1, 0, 30}},
        // The dancer's one half a second in, danced 4 % faster.
        {"its own one and tempo", {400, 100, 25}, {900, 104, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pair_->open(QUrl::fromLocalFile(file("take.mkv")), c.lesson, c.take);
        // Sought to the middles of its frames, as the bar's clicks land anywhere in one.
        lesson_->engine.seek(1020);
        EXPECT_TRUE(together(25));
        for (const int ms : {3000, 520, 6120, 2040}) {
            lesson_->engine.seek(ms + 20);
            EXPECT_TRUE(together(ms / 40));
        }
        int frame = 2040 / 40;
        for (const int direction : {1, 1, 1, -1, -1, -1, -1}) {
            lesson_->engine.step(direction);
            frame += direction;
            EXPECT_TRUE(together(frame)) << "after a step of " << direction;
        }
        // Played and paused, the two stop on the same count.
        lesson_->engine.play();
        ASSERT_TRUE(runUntil([&] { return lesson_->number > frame + 20; }));
        EXPECT_EQ(take_->engine.state(), player::MediaEngine::State::Playing);
        lesson_->engine.pause();
        ASSERT_TRUE(runUntil(
            [&] { return lesson_->engine.state() == player::MediaEngine::State::Paused; }));
        // A frame of the take's play may still come after its pause: within one.
        const int stopped =
            int(std::floor((double(lesson_->engine.frameTime()) + 0.999) / kLessonFrameMs));
        EXPECT_TRUE(together(stopped, 1));
        pair_->close();
    }
}

// A take opened beside a paused lesson, which no move of the lesson follows: a program
// stream, whose copy for exact positions is asked for by the take's first seek. Its own seek
// lands on a key frame maybe seconds away; once the copy is made, the take shows the
// lesson's count.
TEST_F(TakeFollowTest, ATakeOpenedBesideAPausedLessonShowsTheLessonsCount) {
    lesson_->engine.seek(500);
    ASSERT_TRUE(runUntil([&] { return lesson_->number == 12; }));
    pair_->open(QUrl::fromLocalFile(file("take.mpg")), {-1, 0, 25}, {-1, 0, 30});
    EXPECT_TRUE(together(12));
    EXPECT_TRUE(take_->engine.playedFile().endsWith(".mkv"));
    EXPECT_EQ(lesson_->engine.state(), player::MediaEngine::State::Paused);
}

}  // namespace
}  // namespace stepview::media
