#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "player/media_engine.h"
#include "store/sections.h"

// Plays a lesson's sections on the media engine: each section from A to B at its speed, its
// repeats counted down ("2 of 4"), the gap between repeats waited out, the speed trainer's
// step taken after each repeat; when a section's repeats are done the next one starts, and
// after the last the play stops. The view forwards the frames it is given and the end of the
// file; the runner says when a frame lies past the section and is not to be shown.
namespace stepview::practice {

// One repeat of a section played to its end: for the practice log.
struct RepeatDone {
    QString lesson;   // the lesson's code
    QString section;  // the section's name; empty for the whole lesson
    double speed = 1.0;
    QDateTime at;  // when it ended
};

}  // namespace stepview::practice

// Carried by queued connections too (the practice log may take it on another thread).
Q_DECLARE_METATYPE(stepview::practice::RepeatDone)

namespace stepview::practice {

class SectionRunner final : public QObject {
    Q_OBJECT

public:
    // Starts a play from fromMs that is to end at endMs (-1: the file's end), counted in
    // first where countIn is true. The view counts in through its counts; without one set,
    // the engine plays at once.
    using Starter = std::function<void(qint64 fromMs, qint64 endMs, bool countIn)>;

    explicit SectionRunner(player::MediaEngine& engine, QObject* parent = nullptr);

    void setStarter(Starter starter) { starter_ = std::move(starter); }
    // The clock that stamps each repeat done; the system's clock by default.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Plays the lesson's sections from index on (onlyOne: that one alone), each its own
    // repeats at its own speed, unless speed (> 0) or repeats (>= 0, kEndless included) are
    // given for them.
    void start(const QString& lesson, const QList<store::Section>& sections, int index,
               bool onlyOne = false, double speed = 0, int repeats = -1);
    // Ends the play: the engine pauses where it is.
    void stop();
    bool running() const { return running_; }
    // Holds the play where it is (a gap or count-in under way is called off); resume()
    // plays the repeat on from there.
    void pause();
    void resume();
    bool paused() const { return paused_; }

    // A frame came on show: true when it lies past the section's end, so that it is not
    // shown: the repeat is done and the next one (or section) starts.
    bool frameShown(qint64 frameMs);
    // The file's end was reached: for a section to the end, its repeat is done.
    void fileEnded();

    const store::Section& section() const { return section_; }
    int sectionIndex() const { return index_; }
    double speed() const { return speed_; }
    // The repeat under way (1 on), and of how many (kEndless: no end).
    int repeat() const { return repeat_; }
    int repeats() const { return repeats_; }
    // "2 of 4"; "repeat 3" for endless repeats; empty when nothing runs.
    QString countdownText() const;

signals:
    // A repeat begins to play (before its count-in, where there is one).
    void repeatStarted(const QString& lesson, const QString& section, double speed, int repeat);
    void repeatCompleted(const stepview::practice::RepeatDone& done);
    // The last repeat of the sections played was done: the play has stopped.
    void finished();

private:
    void beginSection(int index);
    void playRepeat();
    void completeRepeat();

    player::MediaEngine& engine_;
    Starter starter_;
    std::function<QDateTime()> clock_;
    QTimer gap_;
    QString lesson_;
    QList<store::Section> sections_;
    store::Section section_;
    int index_ = -1;
    bool onlyOne_ = false;
    double speedGiven_ = 0;
    int repeatsGiven_ = -1;
    double speed_ = 1.0;
    int repeat_ = 0;
    int repeats_ = 1;
    bool running_ = false;
    bool paused_ = false;
};

}  // namespace stepview::practice
