/*
 * Turns the practice view's play events into practice-log entries, each carrying the played time
 * since loggedMs_, so every entry point moves loggedMs_ on after it adds. completeRepeat and
 * playedThrough log a repeat. lessonLeft logs what remains without one and makes a save due.
 * save() writes only once a save is due and the log is writable.
 */
#include "practice/practice_recorder.h"

#include <cmath>

#include "practice/practice_loop.h"

namespace stepview::practice {

PracticeRecorder::PracticeRecorder(const player::MediaEngine& engine, Clock now)
    : engine_(engine), now_(std::move(now)) {}

void PracticeRecorder::lessonOpened(const QString& code, qint64 playedMs) {
    code_ = code;
    log_.lessonOpened(code);
    section_.clear();
    loggedMs_ = playedMs;
}

bool PracticeRecorder::completeRepeat(PracticeLoop& loop, qint64 playedMs) {
    const int before = loop.repeatsCompleted();
    // Read before the loop counts the repeat, so the entry carries the rate the repeat actually
    // played at.
    const double speed = engine_.rate();
    const bool faster = loop.completeRepeat(engine_.duration(), engine_.frameDuration());
    // Only a repeat the loop really counted is logged. For example, with 3 before and 4 after, an
    // entry holds playedMs - loggedMs_ of time.
    if (loop.repeatsCompleted() != before) {
        add(code_, section_, playedMs - loggedMs_, 1, speed);
        loggedMs_ = playedMs;
    }
    return faster;
}

void PracticeRecorder::playedThrough(qint64 playedMs) {
    // An end reached by a step or a seek is no play-through.
    if (playedMs <= loggedMs_) return;
    add(code_, QString(), playedMs - loggedMs_, 1, engine_.rate());
    loggedMs_ = playedMs;
}

void PracticeRecorder::lessonLeft(qint64 playedMs) {
    if (code_.isEmpty()) return;
    add(code_, section_, playedMs - loggedMs_, 0, 0);
    loggedMs_ = playedMs;
    due_ = true;
}

void PracticeRecorder::add(const QString& code, const QString& section, qint64 playedMs,
                           int repeats, double speed) {
    // The timer starts only with the earliest unsaved entry, so kSaveAfterMs counts from that
    // entry, not from the latest one.
    if (!log_.hasUnsaved()) unsavedSince_.start();
    log_.add(code, section, store::practiceDay(now_()), playedMs, repeats, speed);
}

QString PracticeRecorder::save() {
    const bool due = due_ || (unsavedSince_.isValid() && unsavedSince_.elapsed() >= kSaveAfterMs);
    if (due && log_.writable()) log_.save();
    if (!log_.hasUnsaved()) {
        due_ = false;
        unsavedSince_.invalidate();
    }
    return log_.takeNotice();
}

void PracticeRecorder::repeatCompleted(const QString& code, const QString& section, double speed,
                                       double minutes) {
    // For example, 1.5 minutes gives 90000 ms. NaN or infinite minutes log 0 ms. loggedMs_ is left
    // as it was.
    const qint64 ms = std::isfinite(minutes) ? qint64(std::llround(minutes * 60000)) : 0;
    add(code, section, ms, 1, speed);
}

}  // namespace stepview::practice
