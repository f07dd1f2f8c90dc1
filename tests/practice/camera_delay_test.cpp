#include "practice/camera_delay.h"

#include <gtest/gtest.h>

using stepview::player::CameraFrame;
using stepview::practice::CameraDelay;

namespace {

constexpr qint64 kMs = 1000000;

// A camera on a stand-in clock: frames at fps from 0 (at dimFps from dimAtMs on, as in dim
// light), each a few bytes, numbered from 0. Events happen at their times between frames.
struct DelayRun {
    qint64 nowNs = 0;
    CameraDelay delay{[this] { return nowNs; }};
};

TEST(CameraDelayTest, TheFrameShown) {
    struct Case {
        const char* what;
        qint64 delayMs;
        double fps;
        qint64 lookMs;  // the camera has sent its frames until then
        qint64 expected;
        qint64 changeAtMs = -1;  // a new delay, newDelayMs
        qint64 newDelayMs = 0;
        qint64 freezeAtMs = -1;  // P, then a browse of steps frames or moveMs
        int steps = 0;
        qint64 moveMs = 0;
        qint64 unfreezeAtMs = -1;
        double dimFps = 0;
        qint64 dimAtMs = 0;
    } const cases[] = {
        {"no delay: the newest frame", 0, 30, 1000, 30},
        {"half a second", 500, 30, 1010, 15},
        {"2 s at 30 fps", 2000, 30, 5000, 90},
        {"2 s at 15 fps", 2000, 15, 5000, 45},
        {"30 s at 15 fps", 30000, 15, 40000, 150},
        {"between frames: the one due last", 2000, 30, 5020, 90},
        {"dim light: 7.5 fps, held in time not frames", 2000, 30, 6000, 97, -1, 0, -1, 0, 0, -1,
         7.5, 3000},
        {"just opened: holds on the first frame", 5000, 30, 2000, 0},
        {"a longer delay jumps back", 2000, 30, 10000, 150, 10000, 5000},
        {"a shorter delay jumps forward", 10000, 30, 12000, 300, 12000, 2000},
        {"longer than the camera has run: holds", 2000, 30, 4000, 0, 3000, 10000},
        {"from 30 s to a minute: the frames were kept", 30000, 30, 61000, 30, 61000, 60000},
        {"a delay past a minute is a minute", 90000, 30, 70000, 300},
        {"frozen: stays while time goes on", 2000, 30, 8000, 90, -1, 0, 5000},
        {"frozen, 3 frames back", 2000, 30, 8000, 87, -1, 0, 5000, -3},
        {"frozen, a second back", 2000, 30, 8000, 60, -1, 0, 5000, 0, -1000},
        {"frozen, past the oldest: the oldest", 2000, 30, 8000, 0, -1, 0, 5000, 0, -100000},
        {"frozen, past the newest: the newest then", 2000, 30, 8000, 150, -1, 0, 5000, 1000},
        {"frozen long: the minute before it kept", 0, 30, 80000, 330, -1, 0, 70000, 0, -59000},
        {"a new delay while frozen: still frozen", 2000, 30, 8000, 90, 6000, 0, 5000},
        {"unfrozen: the delayed picture again", 2000, 30, 8000, 180, -1, 0, 5000, -3, 0, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DelayRun run;
        CameraDelay& delay = run.delay;
        delay.setDelayMs(c.delayMs);
        auto at = [&](qint64 ms) {
            run.nowNs = ms * kMs;
            if (ms == c.changeAtMs) delay.setDelayMs(c.newDelayMs);
            if (ms == c.freezeAtMs) {
                delay.setFrozen(true);
                delay.stepFrames(c.steps);
                delay.moveMs(c.moveMs);
            }
            if (ms == c.unfreezeAtMs) delay.setFrozen(false);
        };
        // The frames, and each event after the frames taken until its time.
        qint64 events[] = {c.changeAtMs, c.freezeAtMs, c.unfreezeAtMs};
        auto eventsBefore = [&](qint64 ns) {
            for (qint64& event : events) {
                if (event >= 0 && event * kMs < ns) {
                    at(event);
                    event = -1;
                }
            }
        };
        qint64 number = 0;
        for (;; ++number) {
            const bool dim = c.dimFps > 0 && number >= qint64(c.dimAtMs * c.fps / 1000);
            const qint64 firstDim = qint64(c.dimAtMs * c.fps / 1000);
            const qint64 ns = dim ? c.dimAtMs * kMs + qint64((number - firstDim) * 1e9 / c.dimFps)
                                  : qint64(number * 1e9 / c.fps);
            if (ns > c.lookMs * kMs) break;
            eventsBefore(ns);
            run.nowNs = ns;
            delay.add({QByteArray(16, 'j'), {1280, 720}, ns, number});
        }
        eventsBefore(c.lookMs * kMs + 1);
        run.nowNs = c.lookMs * kMs;
        ASSERT_NE(delay.shown(), nullptr);
        EXPECT_EQ(delay.shown()->number, c.expected);
    }
}

// A minute's delay of large frames: the oldest go once the budget is reached, and the picture
// holds on the oldest kept; a smaller delay within what is kept shows its moment.
TEST(CameraDelayTest, MemoryStaysWithinTheBudget) {
    DelayRun run;
    run.delay.setDelayMs(60000);
    const QByteArray picture(400 * 1024, 'j');
    qint64 number = 0;
    for (; number <= 50 * 30; ++number) {
        run.nowNs = qint64(number * 1e9 / 30);
        run.delay.add({picture, {1920, 1080}, run.nowNs, number});
        ASSERT_LE(run.delay.bytes(), CameraDelay::kBudgetBytes + picture.size());
    }
    EXPECT_TRUE(run.delay.holding());
    EXPECT_GT(run.delay.shown()->number, 0);
    run.delay.setDelayMs(5000);
    EXPECT_FALSE(run.delay.holding());
    EXPECT_EQ(run.delay.shown()->number, 45 * 30);
}

TEST(CameraDelayTest, NoFramesNoPicture) {
    DelayRun run;
    EXPECT_EQ(run.delay.shown(), nullptr);
    run.delay.setFrozen(true);
    EXPECT_FALSE(run.delay.isFrozen());
    run.delay.add({QByteArray(16, 'j'), {640, 480}, 0, 0});
    run.delay.clear();
    EXPECT_EQ(run.delay.shown(), nullptr);
}

}  // namespace
