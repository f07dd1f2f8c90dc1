/*
 * Keeps, for each lesson code, a record of practice by section and day: time played, repeats, best
 * and last speed. The record is a JSON file that several programs share. PracticeLog gathers
 * additions in memory and, for each code, the size and modification time of its video as first
 * seen. save() takes the library lock without waiting, rereads the file and adds the days into the
 * stored ones, keeping keys it does not know. It drops lessons whose video changed since, then
 * writes. readPracticeLog() reads the file for display, forgetPracticeLog() removes one lesson,
 * and takeNotice() hands out messages for the user.
 */
#include "store/practice_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/host_path.h"
#include "store/json_file.h"
#include "store/library_lock.h"
#include "store/library_paths.h"

namespace stepview::store {

namespace {

const QString kLessonsKey = QStringLiteral("lessons");
const QString kSectionsKey = QStringLiteral("sections");
const QString kWhat = QStringLiteral("practice log");

// Days are keyed by ISO date text, which lessonFromJson() reads back with the same format.
QString dayKey(QDate day) {
    return day.toString(Qt::ISODate);
}

double readNumber(const QJsonObject& entry, const QString& key) {
    // A missing value, one that is not a number, or one that is not finite reads as -1, which
    // callers treat as invalid.
    const double value = entry.value(key).toDouble(-1);
    return std::isfinite(value) ? value : -1;
}

double readSpeed(const QJsonObject& entry, const QString& key) {
    const double speed = readNumber(entry, key);
    // A speed outside 0.25 to 2.0 reads as 0, meaning no speed, without rejecting the day.
    return speed >= 0.25 && speed <= 2.0 ? speed : 0;
}

// A day's entry; false for one that makes no sense.
bool dayFromJson(const QJsonObject& entry, DayPractice* day) {
    const double ms = readNumber(entry, QStringLiteral("ms"));
    const double repeats = readNumber(entry, QStringLiteral("repeats"));
    // Negative or absurd values reject the whole day and keep the qint64 and int conversions in
    // range.
    if (ms < 0 || ms >= 1e12 || repeats < 0 || repeats >= 1e9) return false;
    day->playedMs = qint64(ms);
    day->repeats = int(repeats);
    // A day with no repeats carries no speed, whatever the file says.
    day->bestSpeed = day->repeats > 0 ? readSpeed(entry, QStringLiteral("best")) : 0;
    day->lastSpeed = day->repeats > 0 ? readSpeed(entry, QStringLiteral("last")) : 0;
    return true;
}

// Built on the stored entry, so keys this code does not know survive.
QJsonObject dayToJson(const DayPractice& day, QJsonObject entry) {
    entry.insert(QStringLiteral("ms"), double(day.playedMs));
    entry.insert(QStringLiteral("repeats"), day.repeats);
    entry.insert(QStringLiteral("best"), day.bestSpeed);
    entry.insert(QStringLiteral("last"), day.lastSpeed);
    return entry;
}

LessonLog lessonFromJson(const QJsonObject& lesson) {
    LessonLog log;
    const QJsonObject sections = lesson.value(kSectionsKey).toObject();
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        const QJsonObject days = section.value().toObject();
        SectionDays read;
        for (auto it = days.begin(); it != days.end(); ++it) {
            const QDate date = QDate::fromString(it.key(), Qt::ISODate);
            DayPractice day;
            // Bad date keys, non-object values and rejected days are skipped one by one; a section
            // left with no day is dropped.
            if (date.isValid() && it.value().isObject() && dayFromJson(it.value().toObject(), &day))
                read.insert(date, day);
        }
        if (!read.isEmpty()) log.insert(section.key(), read);
    }
    return log;
}

// The lesson's days added into its object, every key it held kept.
QJsonObject addToJson(QJsonObject lesson, const LessonLog& more) {
    QJsonObject sections = lesson.value(kSectionsKey).toObject();
    for (auto section = more.begin(); section != more.end(); ++section) {
        QJsonObject days = sections.value(section.key()).toObject();
        for (auto it = section.value().begin(); it != section.value().end(); ++it) {
            const QString key = dayKey(it.key());
            const QJsonObject before = days.value(key).toObject();
            DayPractice day;
            // A day not yet stored, or one that makes no sense, starts afresh, holding the new
            // practice alone.
            if (!dayFromJson(before, &day)) day = {};
            day.add(it.value());
            days.insert(key, dayToJson(day, before));
        }
        sections.insert(section.key(), days);
    }
    lesson.insert(kSectionsKey, sections);
    return lesson;
}

// The log as it stands; a file whose "lessons" is no object is as unreadable as a garbled
// one: set aside, never written over.
JsonFileRead readLog() {
    JsonFileRead read = readJsonFile(kPracticeLogPath, kLessonsKey, kWhat);
    // A file read as JSON but with no "lessons" object is treated as unreadable, so that save()
    // sets it aside.
    if (read.outcome == JsonFileRead::Outcome::Read && !read.top.value(kLessonsKey).isObject()) {
        read.outcome = JsonFileRead::Outcome::Unreadable;
        read.error = fileError(platform::findPath(kPracticeLogPath),
                               QStringLiteral("not a %1 (no \"%2\")").arg(kWhat, kLessonsKey));
        read.top = {};
    }
    return read;
}

}  // namespace

QDate practiceDay(const QDateTime& at, const QTimeZone& zone) {
    // The day is the calendar date in the given zone, so the same instant late in the evening may
    // fall on different days in two zones.
    return at.toTimeZone(zone).date();
}

void DayPractice::add(const DayPractice& later) {
    playedMs += later.playedMs;
    repeats += later.repeats;
    if (later.repeats > 0) {
        // Speeds change only when the later practice had repeats. Example: best 0.8 and last 0.8,
        // then a later 1.0 with last 0.9 and 2 repeats, give best 1.0 and last 0.9. A later day
        // with repeats but speed 0 sets last to 0.
        bestSpeed = qMax(bestSpeed, later.bestSpeed);
        lastSpeed = later.lastSpeed;
    }
}

void addLog(PracticeLogData& into, const PracticeLogData& more) {
    for (auto lesson = more.begin(); lesson != more.end(); ++lesson) {
        // operator[] creates missing lessons, sections and days, so every added day is kept.
        LessonLog& to = into[lesson.key()];
        for (auto section = lesson.value().begin(); section != lesson.value().end(); ++section) {
            SectionDays& days = to[section.key()];
            for (auto it = section.value().begin(); it != section.value().end(); ++it)
                days[it.key()].add(it.value());
        }
    }
}

PracticeLogRead readPracticeLog() {
    PracticeLogRead result;
    const JsonFileRead read = readLog();
    // When the file is unreadable, the error comes with no lessons; a lesson with no valid day is
    // left out.
    result.error = read.error;
    const QJsonObject lessons = read.top.value(kLessonsKey).toObject();
    for (auto it = lessons.begin(); it != lessons.end(); ++it) {
        LessonLog log = lessonFromJson(it.value().toObject());
        if (!log.isEmpty()) result.lessons.insert(it.key(), std::move(log));
    }
    return result;
}

PracticeLog::Video PracticeLog::videoOf(const QString& code) {
    const QString windowsPath = mediaPath(code, QStringLiteral(".mpg"));
    // An unsafe code yields an empty path and the same empty Video as a missing file.
    if (windowsPath.isEmpty()) return {};
    const QFileInfo info(platform::findPath(windowsPath));
    if (!info.isFile()) return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void PracticeLog::lessonOpened(const QString& code) {
    // Recorded at opening, so a video replaced before save() no longer matches.
    videos_.insert(code, videoOf(code));
}

void PracticeLog::add(const QString& code, const QString& section, QDate day, qint64 playedMs,
                      int repeats, double speed) {
    if (!day.isValid() || (playedMs <= 0 && repeats <= 0)) return;
    // Without lessonOpened(), the video as it is at the first add() is the reference.
    if (!videos_.contains(code)) videos_.insert(code, videoOf(code));
    DayPractice practice{qMax<qint64>(0, playedMs), qMax(0, repeats), 0, 0};
    if (practice.repeats > 0 && speed >= 0.25 && speed <= 2.0)
        practice.bestSpeed = practice.lastSpeed = std::round(speed * 100) / 100;
    unsaved_[code][section][day].add(practice);
}

QString PracticeLog::takeNotice() {
    QString notice;
    // swap() hands the notice out and clears it, so each notice is shown once.
    notice.swap(notice_);
    return notice;
}

bool PracticeLog::save(QString* error) {
    // Once a save fails for any reason but a busy lock, this log keeps nothing more.
    if (!writable_) return fail(error, QStringLiteral("the practice log is not kept"));
    if (unsaved_.isEmpty()) return true;
    QString why;
    const auto failed = [&] {
        writable_ = false;
        waiting_ = false;
        notice_ = QStringLiteral("The practice log cannot be kept: ") + why;
        return fail(error, why);
    };
    LibraryLock lock;
    // Never waited for: the caller tries again later.
    if (!lock.lock(&why, 0)) {
        if (!lock.busy()) return failed();
        // The busy notice is set only on the first failed try, so repeated retries do not repeat
        // it.
        if (!waiting_) {
            notice_ = QStringLiteral("Practice log not saved yet: ") +
                      fileError(pathForWriting(kPracticeLogPath),
                                QStringLiteral("the library is locked by another program; "
                                               "it is saved once it is free"));
        }
        waiting_ = true;
        return fail(error, why);
    }
    waiting_ = false;
    JsonFileRead read = readLog();
    if (read.outcome == JsonFileRead::Outcome::Unreadable) {
        // If the unreadable file cannot be set aside, the log is turned off rather than written
        // over.
        if (!setJsonFileAside(kPracticeLogPath, &why)) return failed();
        notice_ = read.error + QStringLiteral("; set aside, the practice log starts afresh");
        read.top = {};
    }
    QJsonObject lessons = read.top.value(kLessonsKey).toObject();
    QStringList dropped;
    for (auto it = unsaved_.begin(); it != unsaved_.end(); ++it) {
        // Deleted since (its video gone, or another lesson's under the same code now).
        if (videos_.value(it.key()) != videoOf(it.key())) {
            dropped << it.key();
            continue;
        }
        lessons.insert(it.key(), addToJson(lessons.value(it.key()).toObject(), it.value()));
    }
    if (!dropped.isEmpty()) {
        dropped.sort();
        notice_ = QStringLiteral(
                      "Practice of %1 is not logged: removed from the library, or "
                      "its video replaced, since it was played")
                      .arg(dropped.join(QStringLiteral(", ")));
    }
    // The file is written only if some lesson was kept. Unsaved practice is cleared either way, so
    // dropped practice is lost.
    if (dropped.size() < unsaved_.size()) {
        read.top.insert(kLessonsKey, lessons);
        if (!writeJsonFile(kPracticeLogPath, read.top, &why, {}, QJsonDocument::Compact))
            return failed();
    }
    unsaved_.clear();
    return true;
}

bool forgetPracticeLog(const QString& code, QString* error) {
    LibraryLock lock;
    // Unlike save(), waits for the lock for the default time.
    if (!lock.lock(error)) return false;
    JsonFileRead read = readLog();
    QJsonObject lessons = read.top.value(kLessonsKey).toObject();
    // A missing or unreadable log, or a code it does not list, leaves nothing to forget: true, and
    // nothing is written.
    if (read.outcome != JsonFileRead::Outcome::Read || !lessons.contains(code)) return true;
    lessons.remove(code);
    read.top.insert(kLessonsKey, lessons);
    return writeJsonFile(kPracticeLogPath, read.top, error, {}, QJsonDocument::Compact);
}

}  // namespace stepview::store
