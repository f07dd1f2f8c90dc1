#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <functional>

#include "player/media_engine.h"
#include "store/practice_log.h"

// Notes the practice of the lesson on show in the practice log: each repeat of the loop
// completed, at the speed it played at, with the time actually played since the one before
// (the view's played time, which counts only while frames move on). The day is the
// dancer's day on which the repeat completed (store::practiceDay()).
namespace stepview::practice {

class PracticeLoop;

class PracticeRecorder {
public:
    using Clock = std::function<QDateTime()>;

    explicit PracticeRecorder(const player::MediaEngine& engine,
                              Clock now = &QDateTime::currentDateTime);

    // The lesson on show, with its time played so far, from which its practice counts.
    void lessonOpened(const QString& code, qint64 playedMs);
    // The section whose repeats the loop plays; empty for the lesson's own loop (or the
    // whole lesson). Goes back to empty when another lesson opens.
    void setSection(const QString& section) { section_ = section; }
    const QString& section() const { return section_; }

    // The loop came round: loop.completeRepeat() with the engine's length and frame time,
    // and a repeat logged where it counted, at the speed it played at. True when the
    // trainer changed the speed (for the engine to follow).
    bool completeRepeat(PracticeLoop& loop, qint64 playedMs);
    // The lesson played to its end without a loop: a repeat of the whole lesson, where
    // something was played since the last entry.
    void playedThrough(qint64 playedMs);
    // The lesson is left: the time played since the last repeat is logged without one.
    void lessonLeft(qint64 playedMs);

    // A repeat completed of a lesson's section, played at speed for minutes, logged now.
    void repeatCompleted(const QString& code, const QString& section, double speed, double minutes);

    // A save rewrites the whole log, a matter of tens of milliseconds once it holds a year:
    // while the lesson plays, what was logged waits this long before it is saved.
    static constexpr qint64 kSaveAfterMs = 120000;
    // Saves what waits to be logged once it is due: the lesson left, or the earliest entry
    // waited kSaveAfterMs. Never waits for the lock (log().waiting() then asks for a later
    // try). Returns the one line the user is to read, if any.
    QString save();
    store::PracticeLog& log() { return log_; }

private:
    void add(const QString& code, const QString& section, qint64 playedMs, int repeats,
             double speed);

    const player::MediaEngine& engine_;
    Clock now_;
    store::PracticeLog log_;
    QString code_;
    QString section_;
    qint64 loggedMs_ = 0;         // the lesson's time played up to the last entry
    QElapsedTimer unsavedSince_;  // started by the earliest entry not yet saved
    bool due_ = false;            // a lesson was left: saved at the next save()
};

}  // namespace stepview::practice
