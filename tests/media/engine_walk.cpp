/*
 * Drives a GstMediaEngine through a seeded random series of the actions a dancer makes across
 * several lessons, and measures whether playing frames keep moving on. run opens the first lesson
 * and picks weighted actions for act. Between actions, watch spins the event loop in short slices
 * and times how long a playing engine has shown the same frame. It counts stalls past kStallMs and
 * stuck plays past stuckMs_, each with the recent actions that note kept. The engine's callbacks
 * feed onFrame and onEnded, which follow the frame on show and restart an active loop. A
 * CountInRunner can stand between asking to play and the engine playing, and playing() counts that
 * time as not playing.
 */
#include "engine_walk.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "numbered_video.h"
#include "practice/count_in_runner.h"
#include "practice/count_in_sound.h"

namespace stepview::media::testing {

namespace {

// note drops the oldest line once more than this many are kept.
constexpr int kRecent = 12;  // actions kept for a stall's report

// Indexed by int(Kind), so the names, like run's weights, follow Kind's order.
const char* nameOf(int kind) {
    static const char* const names[] = {"play",  "pause", "home",     "seek",   "step",
                                        "speed", "loop",  "count-in", "lesson", "tap"};
    return names[kind];
}

}  // namespace

EngineWalk::EngineWalk(GstMediaEngine& engine, QStringList lessons, quint32 seed, int stuckMs)
    : engine_(engine),
      lessons_(std::move(lessons)),
      random_(seed),
      stuckMs_(stuckMs),
      sounds_(std::make_unique<practice::CountInSounds>()),
      runner_(std::make_unique<practice::CountInRunner>(engine, *sounds_)) {
    engine_.setCallbacks({
        .changed =
            [this] {
                // While not playing, the still time follows the clock, so a pause never counts as
                // a stall.
                if (!playing()) stillSinceMs_ = clock_.elapsed();
            },
        .failed = [this] { note(QStringLiteral("failed: %1").arg(engine_.errorString())); },
        .frame = [this](const QImage& image) { onFrame(frameNumber(image)); },
        .ended = [this] { onEnded(); },
    });
    clock_.start();
}

// The engine is held by reference and its callbacks capture this, so they are cleared here along
// with any count-in.
EngineWalk::~EngineWalk() {
    runner_->cancel();
    engine_.setCallbacks({});
}

bool EngineWalk::playing() const {
    // A count-in that is running counts as not playing, even if the engine's state is Playing.
    return engine_.state() == player::MediaEngine::State::Playing && !runner_->running();
}

void EngineWalk::note(const QString& line) {
    // Each line is prefixed with the ms since the walk began.
    recent_.push_back(QStringLiteral("%1 ms: %2").arg(clock_.elapsed()).arg(line));
    if (recent_.size() > kRecent) recent_.pop_front();
}

void EngineWalk::onFrame(int number) {
    // Numbers below zero and repeats of the frame on show are ignored, so only a new frame counts
    // as a move.
    if (number < 0 || number == shownNumber_) return;
    shownNumber_ = number;
    stillSinceMs_ = clock_.elapsed();
    stallCounted_ = false;
    stuckCounted_ = false;
    ++moves_;
    // The loop as the practice view keeps it: a frame past its end starts it again.
    if (loopOn_ && playing() && engine_.frameTime() > loopB_) {
        engine_.seek(loopA_);
        startPlay(loopA_);
    }
}

void EngineWalk::onEnded() {
    // Marks the end so the next Play starts over; with a loop on, it restarts at the loop's start
    // at once.
    ended_ = true;
    if (!loopOn_) return;
    ended_ = false;
    engine_.seek(loopA_);
    startPlay(loopA_);
}

// As the practice view starts a play: counted in when the count-in is on.
void EngineWalk::startPlay(qint64 fromMs) {
    // The count-in is given the loop's end, or the lesson's length, as where the play stops.
    const qint64 end = loopOn_ ? loopB_ : engine_.duration();
    // When the runner takes the count-in, the engine plays from its callback; otherwise play
    // starts here, and only if not already playing.
    if (countInOn_ && runner_->start(grid_, fromMs, end, [this] { engine_.play(); })) return;
    if (engine_.state() != player::MediaEngine::State::Playing) engine_.play();
}

// As Page Up and Page Down open a lesson: the one on show stops, the next is loaded at its
// speed and remembered place, and plays.
void EngineWalk::openLesson(int index) {
    // The count-in and the old lesson stop before the new source is set. The loop is dropped, but
    // rate_ carries over.
    runner_->cancel();
    engine_.stop();
    lesson_ = index;
    loopOn_ = false;
    ended_ = false;
    engine_.setSource(QUrl::fromLocalFile(lessons_[lesson_]));
    engine_.setRate(rate_);
    // One lesson in four opens at a random place between 0 and 2000 ms.
    const qint64 start = std::uniform_int_distribution<int>(0, 3)(random_) == 0
                             ? std::uniform_int_distribution<qint64>(0, 2000)(random_)
                             : 0;
    if (start > 0) engine_.seek(start);
    startPlay(start);
}

void EngineWalk::act(Kind kind) {
    ++figures_.actions;
    ++figures_.byKind[QString::fromLatin1(nameOf(int(kind)))];
    // At least 1000 ms, so the ranges below stay valid while the duration is not known yet (0 or
    // -1 gives 1000).
    const qint64 length = std::max<qint64>(engine_.duration(), 1000);
    const qint64 shown = std::max<qint64>(engine_.frameTime(), 0);
    auto among = [this](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random_);
    };
    QString line = QString::fromLatin1(nameOf(int(kind)));
    switch (kind) {
        case Kind::Play:
            // Play does nothing while counting in or already playing.
            if (runner_->running() || engine_.state() == player::MediaEngine::State::Playing) break;
            if (ended_) {
                ended_ = false;
                engine_.seek(loopOn_ ? loopA_ : 0);
                startPlay(loopOn_ ? loopA_ : 0);
            } else {
                startPlay(shown);
            }
            break;
        case Kind::Pause:
            runner_->cancel();
            if (engine_.state() == player::MediaEngine::State::Playing) engine_.pause();
            break;
        case Kind::Home:
        case Kind::Seek: {
            // Home goes to the loop's start, or to 0. A seek is one time in three a random place,
            // otherwise a jump of ±1 s or ±5 s; from 800 ms, -1000 gives -200, clamped to 0.
            qint64 to = loopOn_ ? loopA_ : 0;
            if (kind == Kind::Seek) {
                const qint64 moves[] = {-5000, -1000, 1000, 5000};
                to = among(0, 2) == 0 ? among(0, length) : shown + moves[among(0, 3)];
            }
            to = std::clamp<qint64>(to, 0, length);
            line += QStringLiteral(" to %1").arg(to);
            runner_->cancel();
            ended_ = false;
            engine_.seek(to);
            break;
        }
        case Kind::Step: {
            // One frame forward or back, chosen evenly.
            const int frames = among(0, 1) ? 1 : -1;
            line += QStringLiteral(" %1").arg(frames);
            runner_->cancel();
            ended_ = false;
            engine_.step(frames);
            break;
        }
        case Kind::Speed: {
            // 1.0 is listed twice, so it comes up 2 times in 7.
            const double rates[] = {0.5, 0.75, 0.9, 1.0, 1.0, 1.25, 1.5};
            rate_ = rates[among(0, std::size(rates) - 1)];
            line += QStringLiteral(" %1").arg(rate_);
            engine_.setRate(rate_);
            break;
        }
        case Kind::Loop:
            loopOn_ = !loopOn_;
            if (loopOn_) {
                // The start lies in 0 to length - 1500, the end 800 to 2000 ms later, kept 100 ms
                // short of the end. With a 4000 ms lesson, a start of 2500 plus 1800 gives 4300,
                // cut to 3900.
                loopA_ = among(0, std::max<qint64>(length - 1500, 0));
                loopB_ = std::min(loopA_ + among(800, 2000), length - 100);
                line += QStringLiteral(" on, %1 to %2").arg(loopA_).arg(loopB_);
            } else {
                line += QStringLiteral(" off");
            }
            break;
        case Kind::CountIn:
            countInOn_ = !countInOn_;
            // Turning the count-in off also ends one that is running.
            if (!countInOn_) runner_->cancel();
            line += countInOn_ ? QStringLiteral(" on") : QStringLiteral(" off");
            break;
        case Kind::Lesson: {
            const int next =
                (lesson_ + (among(0, 1) ? 1 : int(lessons_.size()) - 1)) % int(lessons_.size());
            line += QStringLiteral(" %1").arg(next);
            openLesson(next);
            break;
        }
        case Kind::Tap:
            // Taps read the position while the lesson plays, a beat apart or in a hurry.
            for (int i = 0; i < 9; ++i) {
                // Nine position reads, each followed by a wait of 0–30 ms three times in four,
                // otherwise 250–350 ms.
                engine_.position();
                watch(int(among(0, 3) ? among(0, 30) : among(250, 350)));
            }
            break;
    }
    note(line);
    // Any action restarts the still time and clears both flags, so the action's own pause is not
    // taken for a stall.
    stillSinceMs_ = clock_.elapsed();
    stallCounted_ = false;
    stuckCounted_ = false;
}

void EngineWalk::watch(int ms) {
    QElapsedTimer spent;
    spent.start();
    // Runs in 2 ms slices of the event loop until ms have passed; at least one slice runs even for
    // 0.
    do {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 now = clock_.elapsed();
        if (!playing()) {
            stillSinceMs_ = now;
            continue;
        }
        const qint64 still = now - stillSinceMs_;
        figures_.longestStillMs = std::max(figures_.longestStillMs, still);
        // Counted once for each still stretch; the report gives the time, frame, frame time, file
        // and recent actions.
        if (still > kStallMs && !stallCounted_) {
            stallCounted_ = true;
            ++figures_.stalls;
            QStringList report;
            report << QStringLiteral("stall at %1 ms, frame %2 at %3 ms of %4, after:")
                          .arg(now)
                          .arg(shownNumber_)
                          .arg(engine_.frameTime())
                          .arg(engine_.playedFile());
            report << QStringList(recent_.begin(), recent_.end());
            figures_.stallReports << report.join(QStringLiteral("\n  "));
        }
        // Adds to the last stall's report, which relies on stuckMs_ being above kStallMs so that
        // report already exists.
        if (still > stuckMs_ && !stuckCounted_) {
            stuckCounted_ = true;
            ++figures_.stuck;
            figures_.stallReports.last() += QStringLiteral("\n  ... and never moved on");
        }
    } while (spent.elapsed() < ms);
}

WalkFigures EngineWalk::run(int actions) {
    // Weights of the kinds of action, in the order of Kind.
    std::discrete_distribution<int> kinds({14, 8, 14, 12, 6, 10, 6, 5, 8, 6});
    openLesson(0);
    watch(300);
    for (int i = 0; i < actions; ++i) {
        act(Kind(kinds(random_)));
        // Some actions come hard on each other, as keys pressed in a hurry; after the others
        // the play, if it plays, must move on.
        if (std::uniform_int_distribution<int>(0, 2)(random_) == 0) {
            watch(std::uniform_int_distribution<int>(0, 40)(random_));
            continue;
        }
        const int movesBefore = moves_;
        QElapsedTimer waited;
        waited.start();
        // Otherwise, while playing, waits for two new frames, for up to stuckMs_ + 100 ms, or
        // until the play is counted as stuck.
        while (playing() && moves_ < movesBefore + 2 && waited.elapsed() < stuckMs_ + 100 &&
               !stuckCounted_)
            watch(5);
        watch(std::uniform_int_distribution<int>(0, 150)(random_));
    }
    // Ends any count-in still running before handing back the figures.
    runner_->cancel();
    return figures_;
}

}  // namespace stepview::media::testing
