#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QTimeZone>

// The practice log: the time played and the repeats completed of each lesson's sections,
// day by day, kept beside the index in c:\cvglim\wd\practice-log.json (never inside the
// fixed-record index). A day is one entry per lesson and section, however many repeats it
// saw, so that a year of daily practice stays small and quick to read:
//
//   {"lessons": {"B-12": {"sections": {"": {"2026-12-14":
//        {"ms": 720000, "repeats": 8, "best": 0.8, "last": 0.75}}}}}}
//
// A lesson is keyed by its exact code, so a sort of the index changes nothing; the section ""
// is the lesson's own loop (or the whole lesson). Keys this program does not know are kept
// wherever they stand. The file is replaced crash-safely under the library lock and never
// reached through a link; a file that cannot be read is set aside (practice-log.json.bad,
// never over another file) before the next write.
namespace stepview::store {

inline const QString kPracticeLogPath = QStringLiteral("c:\\cvglim\\wd\\practice-log.json");

// The day a moment of practice belongs to: its date where the dancer is (a repeat completed
// at 00:30 is the new day's, wherever the clock that stamped it runs).
QDate practiceDay(const QDateTime& at, const QTimeZone& zone = QTimeZone::systemTimeZone());

// One day's practice of a section.
struct DayPractice {
    qint64 playedMs = 0;
    int repeats = 0;
    double bestSpeed = 0;  // the fastest repeat's speed; 0 without a repeat
    double lastSpeed = 0;  // the latest repeat's speed; 0 without a repeat

    // Adds later practice of the same day: times and repeats add up, the best speed is the
    // faster, the last one the later's where it has a repeat.
    void add(const DayPractice& later);
    bool operator==(const DayPractice&) const = default;
};

using SectionDays = QMap<QDate, DayPractice>;
using LessonLog = QMap<QString, SectionDays>;       // by section name
using PracticeLogData = QHash<QString, LessonLog>;  // by lesson code

// Adds a log (what waits to be saved) into another (what the file holds).
void addLog(PracticeLogData& into, const PracticeLogData& more);

struct PracticeLogRead {
    PracticeLogData lessons;
    QString error;  // why the file could not be read (it counts as empty); empty when read
};
// The log as the file holds it; a missing file is an empty log. Days and values that make
// no sense (no date, a negative time, a speed out of range) are left out.
PracticeLogRead readPracticeLog();

// What this program adds to the log, saved from time to time.
class PracticeLog {
public:
    // Notes the lesson's video as it is now (a lesson opened): what is logged for the code
    // later belongs to that video, and is dropped once the lesson is deleted. Practice added
    // without it notes the video as it is then.
    void lessonOpened(const QString& code);
    // Practice of the section on day: playedMs of play and repeats completed at speed (the
    // speed is not used without a repeat, nor is one out of 0.25 to 2.00; it is kept to
    // the hundredth).
    void add(const QString& code, const QString& section, QDate day, qint64 playedMs, int repeats,
             double speed);
    // What waits to be saved.
    const PracticeLogData& unsaved() const { return unsaved_; }
    bool hasUnsaved() const { return !unsaved_.isEmpty(); }

    // Adds what waits into the file, under the library lock, which it never waits for: the
    // file is read again and the days added to what it holds, so that another program's
    // practice and a deletion meanwhile stay. Practice of a lesson whose video is gone or
    // another one since the lesson was opened (the lesson deleted) is dropped with a notice,
    // and so is any later practice of it until the lesson is opened again.
    // False, with the reason, when it cannot be written:
    // - while another program holds the lock, the practice waits (waiting()) for a later
    //   save, with a notice the first time;
    // - any other failure leaves a notice, and no later save is tried.
    bool save(QString* error = nullptr);
    bool waiting() const { return waiting_; }
    bool writable() const { return writable_; }
    // One line for the user, once; empty when there is nothing to say.
    QString takeNotice();

private:
    struct Video {
        qint64 size = -1;
        qint64 modified = -1;
        bool operator==(const Video&) const = default;
    };
    static Video videoOf(const QString& code);

    PracticeLogData unsaved_;
    QHash<QString, Video> videos_;  // noted when the lesson was opened
    bool waiting_ = false;
    bool writable_ = true;
    QString notice_;
};

// Removes the lesson's practice from the file, under the library lock (which nests, so a
// caller may hold it). A missing file, one without the lesson or one that cannot be read is
// left as it is. False, with the reason, when the file cannot be rewritten.
bool forgetPracticeLog(const QString& code, QString* error = nullptr);

}  // namespace stepview::store
