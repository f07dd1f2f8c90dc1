#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

// What the practice view remembers per lesson, kept beside the index in
// c:\cvglim\wd\practice.json (never inside the fixed-record index), keyed by the lesson's
// exact code:
//
//   {"lessons": {"B-12": {"speed": 0.75, "mirror": true, "a": 1200, "b": 3400, ...}}}
//
// Each lesson's object keeps the keys this program does not know, so that a field added
// later survives a write by an older program. An entry also names the lesson's video as it
// was when the lesson was opened ("video": {"size": bytes, "modified": ms}): an entry of
// another video of the same code (a lesson removed and added again) is not this lesson's.
// An entry without it (an older file's) is taken as the lesson's. The file is replaced
// crash-safely under the library lock; it is never reached through a link: a link, a
// folder or anything else that is not a plain file in its place is set aside as a garbled
// file is.
namespace stepview::store {

inline const QString kPracticePath = QStringLiteral("c:\\cvglim\\wd\\practice.json");

// How one of the dancer's takes of a lesson lines up with it and is shown: the take's time
// of the lesson's "1" (-1: none marked), its tapped tempo (0: the lesson's), its mirror and
// its zoom, as the lesson's own fields below.
struct TakePractice {
    qint64 one = -1;
    double bpm = 0;
    bool mirror = false;
    double zoom = 1.0;
    double zoomX = 0.5;
    double zoomY = 0.5;

    bool operator==(const TakePractice&) const = default;
};

// The practice settings and log of one lesson. Times are milliseconds in the lesson's
// video; -1 for a loop mark that is not set.
struct LessonPractice {
    double speed = 1.0;  // 0.25 to 2.00
    bool mirror = false;
    qint64 a = -1;
    qint64 b = -1;
    bool loop = false;
    int gapSeconds = 0;  // 0, 1, 2 or 4
    bool trainer = false;
    qint64 position = 0;  // where the view was left
    // The log: time played in the view and repeats of the loop completed.
    qint64 playedMs = 0;
    int loops = 0;
    // The counts: the tempo tapped in beats a minute (0: none), the time of a "1" (-1: none),
    // whether the counts show and whether plays are counted in.
    double bpm = 0;
    qint64 one = -1;
    bool counts = true;
    bool countIn = false;
    // The zoom (1 to 8) and the frame's point at the centre of what is on show, as shares of
    // the frame's width and height (0 to 1).
    double zoom = 1.0;
    double zoomX = 0.5;
    double zoomY = 0.5;
    // The takes: the one on show beside the lesson (its name in the lesson's takes folder;
    // empty: none), each take's own settings by its name, how the two are laid out ("side",
    // "stacked" or "over"), whether the take's sound plays rather than the lesson's, and
    // whether the take is hidden (take then names the one that shows again).
    QString take{};
    QMap<QString, TakePractice> takes{};
    QString takeLayout = QStringLiteral("side");
    bool takeSound = false;
    bool takeHidden = false;

    bool operator==(const LessonPractice&) const = default;
};

// The lesson's entry read from its object: a field that is missing, of the wrong type or
// out of range takes its default.
LessonPractice practiceFromJson(const QJsonObject& entry);
// The lesson's fields written over entry, its other keys kept.
QJsonObject practiceToJson(const LessonPractice& practice, QJsonObject entry = {});

// The practice memory of the library, as one program holds it.
class PracticeMemory {
public:
    // Reads the file. A missing file is an empty memory. A file that cannot be read or is
    // not the memory's JSON is an empty memory too, with a one-line notice (notice()); it is
    // set aside (renamed, never overwritten) before the first write. Lessons still waiting
    // to be saved stay; a memory that could not be kept is tried again.
    void load();
    // One line for the user, once: why the file was not read, or why nothing can be
    // remembered. Empty when there is nothing to say (or it has been taken).
    QString takeNotice();

    // The lesson's settings, and its video noted as it is now: what is saved for the lesson
    // later belongs to that video. An entry of another video of the same code gives the
    // defaults.
    LessonPractice lesson(const QString& code);
    // Stores the lesson's entry in memory; save() writes it.
    void remember(const QString& code, const LessonPractice& practice);
    // What is remembered under from goes to to (a file from outside the library added as
    // the lesson to): the next save writes it there and removes from.
    void moveEntry(const QString& from, const QString& to);
    bool hasUnsaved() const { return !unsaved_.isEmpty() || !dropped_.isEmpty(); }

    // Writes the lessons remembered since the last save into the file, under the library
    // lock, which it never waits for: the file is read again and only those lessons'
    // entries replaced, so that what another program wrote or removed meanwhile stays. An
    // entry removed since (its lesson deleted), or whose lesson's video is gone or another
    // since the lesson was opened, is not written back, and that lesson is remembered no
    // more (with a notice). False, with the reason, when it cannot be written:
    // - while another program holds the lock, the lessons wait (waiting()) for a later save,
    //   with a notice the first time;
    // - any other failure leaves a notice, and no later save is tried until the next
    //   load().
    bool save(QString* error = nullptr);
    bool writable() const { return writable_; }
    // Nothing is to be kept (there is no library to keep it in), for the reason the notice
    // gives; the next load() tries again.
    void keepNothing(const QString& notice) {
        writable_ = false;
        notice_ = notice;
    }
    bool waiting() const { return waiting_; }

private:
    // A lesson's video as it stands: its size and modification time; -1 for none.
    struct Video {
        qint64 size = -1;
        qint64 modified = -1;
        bool operator==(const Video&) const = default;
    };
    static Video videoOf(const QString& code);
    Video noted(const QString& code);

    QHash<QString, QJsonObject> entries_;
    QSet<QString> unsaved_;
    QHash<QString, Video> videos_;  // noted when the lesson was opened
    QSet<QString> onDisk_;          // entries the file held when last read or written
    QSet<QString> forsaken_;        // lessons removed since they were opened
    QSet<QString> dropped_;         // entries moved elsewhere, removed at the next save
    bool writable_ = true;
    bool waiting_ = false;
    QString notice_;
};

// Removes the lesson's entry from the file, under the library lock (the lock nests, so a
// caller may hold it). A missing file, or one without the lesson, is left as it is; so is
// one that cannot be read. False, with the reason, when the file cannot be rewritten.
bool forgetPractice(const QString& code, QString* error = nullptr);

}  // namespace stepview::store
