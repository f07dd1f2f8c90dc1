/*
 * Keeps per-lesson practice settings in a JSON file beside the index. practiceFromJson and
 * practiceToJson convert between a lesson's object and LessonPractice, putting each field back in
 * range on the way in and keeping unknown keys on the way out. PracticeMemory holds raw JSON
 * objects per code: lesson() decodes one, remember() encodes one and marks it unsaved, and
 * moveEntry() re-keys one. save() takes the library lock without waiting, rereads the file,
 * inserts only unsaved codes, removes dropped ones, then rewrites it. A video stamp (size,
 * modification time), noted the first time a code is touched, ties an entry to that video, so
 * practice of a replaced or removed lesson is dropped rather than written back.
 */
#include "store/practice_memory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/json_file.h"
#include "store/library_lock.h"
#include "store/library_paths.h"

namespace stepview::store {

namespace {

const QString kLessonsKey = QStringLiteral("lessons");
const QString kVideoKey = QStringLiteral("video");

// What reading the file found.
struct ReadFile {
    // Stays Missing, with no lessons, when the read outcome is Missing.
    enum class Outcome { Missing, Read, Unreadable } outcome = Outcome::Missing;
    QJsonObject lessons;
    QString error;  // Unreadable: the file and the reason
};

// The file as it stands, read as every file of ours beside the index is (never through a
// link); one whose "lessons" is no object is as unreadable as a garbled one.
ReadFile readFile() {
    const QString what = QStringLiteral("practice memory");
    const JsonFileRead read = readJsonFile(kPracticePath, kLessonsKey, what);
    ReadFile result;
    result.error = read.error;
    switch (read.outcome) {
        case JsonFileRead::Outcome::Missing:
            break;
        case JsonFileRead::Outcome::Unreadable:
            result.outcome = ReadFile::Outcome::Unreadable;
            break;
        case JsonFileRead::Outcome::Read:
            // A well-formed JSON whose "lessons" is absent or not an object counts as unreadable,
            // so save() sets it aside instead of overwriting it.
            if (!read.top.value(kLessonsKey).isObject()) {
                result.outcome = ReadFile::Outcome::Unreadable;
                result.error =
                    fileError(platform::findPath(kPracticePath),
                              QStringLiteral("not a %1 (no \"%2\")").arg(what, kLessonsKey));
                break;
            }
            result.outcome = ReadFile::Outcome::Read;
            result.lessons = read.top.value(kLessonsKey).toObject();
            break;
    }
    return result;
}

// Replaces the file, which must be a plain file or none: never through a link, so never
// outside the library's folder.
bool writeFile(const QJsonObject& lessons, QString* error) {
    QJsonObject top;
    top.insert(kLessonsKey, lessons);
    return writeJsonFile(kPracticePath, top, error);
}

// Renames the unreadable file to a name of its own beside it ("practice.json.bad", or with
// a number where that is taken), never over another file.
bool setAside(QString* error) {
    return setJsonFileAside(kPracticePath, error);
}

// A non-number, NaN or infinity gives the fallback; every numeric field is read through here.
double readNumber(const QJsonObject& entry, const QString& key, double fallback) {
    const QJsonValue value = entry.value(key);
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : fallback;
}

bool readBool(const QJsonObject& entry, const QString& key, bool fallback) {
    const QJsonValue value = entry.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A time in the video, or -1 (unset) for anything that is not one.
qint64 readMark(const QJsonObject& entry, const QString& key) {
    // Values of 1e12 or more are rejected so the cast to qint64 stays in range; fractions
    // truncate, e.g. 1200.7 reads as 1200.
    const double value = readNumber(entry, key, -1);
    return value >= 0 && value < 1e12 ? qint64(value) : -1;
}

// The zoom and the centre of what is on show, as a lesson or a take keeps them.
void readZoom(const QJsonObject& entry, double* zoom, double* x, double* y) {
    // Zoom, x and y are checked separately: zoom 9 leaves the caller's 1.0, while zoomX 0.3 in the
    // same entry is still taken.
    const double z = readNumber(entry, QStringLiteral("zoom"), 1.0);
    if (z >= 1 && z <= 8) *zoom = z;
    const double zoomX = readNumber(entry, QStringLiteral("zoomX"), 0.5);
    const double zoomY = readNumber(entry, QStringLiteral("zoomY"), 0.5);
    if (zoomX >= 0 && zoomX <= 1) *x = zoomX;
    if (zoomY >= 0 && zoomY <= 1) *y = zoomY;
}

void writeZoom(QJsonObject& entry, double zoom, double x, double y) {
    entry.insert(QStringLiteral("zoom"), zoom);
    entry.insert(QStringLiteral("zoomX"), x);
    entry.insert(QStringLiteral("zoomY"), y);
}

double readTempo(const QJsonObject& entry) {
    const double bpm = readNumber(entry, QStringLiteral("bpm"), 0);
    // 0 stands for no tempo; anything outside 20 to 400 beats a minute reads as 0.
    return bpm >= 20 && bpm <= 400 ? bpm : 0;
}

TakePractice takeFromJson(const QJsonObject& entry) {
    TakePractice t;
    t.one = readMark(entry, QStringLiteral("one"));
    t.bpm = readTempo(entry);
    t.mirror = readBool(entry, QStringLiteral("mirror"), false);
    readZoom(entry, &t.zoom, &t.zoomX, &t.zoomY);
    return t;
}

// The entry comes by value, so keys this program does not know stay and only its own fields are
// written over.
QJsonObject takeToJson(const TakePractice& t, QJsonObject entry) {
    entry.insert(QStringLiteral("one"), double(t.one));
    entry.insert(QStringLiteral("bpm"), t.bpm);
    entry.insert(QStringLiteral("mirror"), t.mirror);
    writeZoom(entry, t.zoom, t.zoomX, t.zoomY);
    return entry;
}

bool isLayout(const QString& layout) {
    return layout == u"side" || layout == u"stacked" || layout == u"over";
}

}  // namespace

LessonPractice practiceFromJson(const QJsonObject& entry) {
    LessonPractice p;
    const double speed = readNumber(entry, QStringLiteral("speed"), 1.0);
    // Kept to the nearest 0.05: 0.83 × 20 = 16.6 rounds to 17, giving 0.85; out of range leaves
    // the default 1.0.
    if (speed >= 0.25 && speed <= 2.0) p.speed = std::round(speed * 20) / 20;
    p.mirror = readBool(entry, QStringLiteral("mirror"), false);
    p.a = readMark(entry, QStringLiteral("a"));
    p.b = readMark(entry, QStringLiteral("b"));
    // A b at or before a is unset and a kept; a b without an a is left alone.
    if (p.a >= 0 && p.b >= 0 && p.b <= p.a) p.b = -1;
    p.loop = readBool(entry, QStringLiteral("loop"), false);
    // Truncated before the check, so 1.5 is taken as 1 and 3 falls back to 0.
    const int gap = int(readNumber(entry, QStringLiteral("gap"), 0));
    if (gap == 1 || gap == 2 || gap == 4) p.gapSeconds = gap;
    p.trainer = readBool(entry, QStringLiteral("trainer"), false);
    // readMark's -1 for unset becomes 0 here, since position and playedMs have no unset value.
    p.position = qMax<qint64>(0, readMark(entry, QStringLiteral("position")));
    p.playedMs = qMax<qint64>(0, readMark(entry, QStringLiteral("playedMs")));
    const double loops = readNumber(entry, QStringLiteral("loops"), 0);
    // The bound keeps the int cast in range; anything else leaves 0.
    if (loops >= 0 && loops < 1e9) p.loops = int(loops);
    p.bpm = readTempo(entry);
    p.one = readMark(entry, QStringLiteral("one"));
    // Counts show by default when the key is absent.
    p.counts = readBool(entry, QStringLiteral("counts"), true);
    p.countIn = readBool(entry, QStringLiteral("countIn"), false);
    readZoom(entry, &p.zoom, &p.zoomX, &p.zoomY);
    p.take = entry.value(QStringLiteral("take")).toString();
    const QJsonObject takes = entry.value(QStringLiteral("takes")).toObject();
    for (auto it = takes.begin(); it != takes.end(); ++it) {
        // Values that are not objects are skipped, so a garbled take does not become a default
        // one.
        if (it.value().isObject()) p.takes.insert(it.key(), takeFromJson(it.value().toObject()));
    }
    const QString layout = entry.value(QStringLiteral("takeLayout")).toString();
    if (isLayout(layout)) p.takeLayout = layout;
    p.takeSound = readBool(entry, QStringLiteral("takeSound"), false);
    p.takeHidden = readBool(entry, QStringLiteral("takeHidden"), false);
    return p;
}

QJsonObject practiceToJson(const LessonPractice& p, QJsonObject entry) {
    entry.insert(QStringLiteral("speed"), p.speed);
    entry.insert(QStringLiteral("mirror"), p.mirror);
    entry.insert(QStringLiteral("a"), double(p.a));
    entry.insert(QStringLiteral("b"), double(p.b));
    entry.insert(QStringLiteral("loop"), p.loop);
    entry.insert(QStringLiteral("gap"), p.gapSeconds);
    entry.insert(QStringLiteral("trainer"), p.trainer);
    entry.insert(QStringLiteral("position"), double(p.position));
    entry.insert(QStringLiteral("playedMs"), double(p.playedMs));
    entry.insert(QStringLiteral("loops"), p.loops);
    entry.insert(QStringLiteral("bpm"), p.bpm);
    entry.insert(QStringLiteral("one"), double(p.one));
    entry.insert(QStringLiteral("counts"), p.counts);
    entry.insert(QStringLiteral("countIn"), p.countIn);
    writeZoom(entry, p.zoom, p.zoomX, p.zoomY);
    entry.insert(QStringLiteral("take"), p.take);
    // A take's keys this program does not know stay with it; a take forgotten goes.
    const QJsonObject before = entry.value(QStringLiteral("takes")).toObject();
    QJsonObject takes;
    for (auto it = p.takes.begin(); it != p.takes.end(); ++it)
        takes.insert(it.key(), takeToJson(it.value(), before.value(it.key()).toObject()));
    entry.insert(QStringLiteral("takes"), takes);
    entry.insert(QStringLiteral("takeLayout"), p.takeLayout);
    entry.insert(QStringLiteral("takeSound"), p.takeSound);
    entry.insert(QStringLiteral("takeHidden"), p.takeHidden);
    return entry;
}

void PracticeMemory::load() {
    // Lessons still waiting for the lock stay, to be written by the next save.
    QHash<QString, QJsonObject> waiting;
    // Copies the entries of unsaved codes before everything is cleared; unsaved_ itself is not
    // cleared, so those codes are still written by the next save.
    for (const QString& code : std::as_const(unsaved_)) waiting.insert(code, entries_.value(code));
    const QHash<QString, Video> videos = videos_;
    // A memory that could not be kept is tried again.
    writable_ = true;
    entries_.clear();
    videos_.clear();
    onDisk_.clear();
    forsaken_.clear();
    const ReadFile read = readFile();
    if (read.outcome == ReadFile::Outcome::Unreadable)
        notice_ = read.error + QStringLiteral("; practice settings start afresh");
    for (auto it = read.lessons.begin(); it != read.lessons.end(); ++it) {
        if (it.value().isObject()) entries_.insert(it.key(), it.value().toObject());
        // Every key the file held is recorded, even one whose value is not an object, so save()
        // can tell an entry another program removed since.
        onDisk_.insert(it.key());
    }
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        // Entries waiting to be saved win over what the file holds.
        entries_.insert(it.key(), it.value());
        if (videos.contains(it.key())) videos_.insert(it.key(), videos.value(it.key()));
    }
}

QString PracticeMemory::takeNotice() {
    QString notice;
    // The swap leaves notice_ empty, so each notice is handed out once.
    notice.swap(notice_);
    return notice;
}

PracticeMemory::Video PracticeMemory::videoOf(const QString& code) {
    const QString windowsPath = mediaPath(code, QStringLiteral(".mpg"));
    // No media path or no plain file gives {-1, -1}, the stamp of no video.
    if (windowsPath.isEmpty()) return {};
    const QFileInfo info(platform::findPath(windowsPath));
    if (!info.isFile()) return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

PracticeMemory::Video PracticeMemory::noted(const QString& code) {
    auto found = videos_.find(code);
    // The first call stats the video and records it; later calls return that record until load()
    // or moveEntry() clears it.
    if (found == videos_.end()) found = videos_.insert(code, videoOf(code));
    return found.value();
}

LessonPractice PracticeMemory::lesson(const QString& code) {
    const Video video = noted(code);
    const QJsonObject stamp = entries_.value(code).value(kVideoKey).toObject();
    // Another video's entry under this code: a lesson that was removed and added again.
    if (!stamp.isEmpty() && video.size >= 0 &&
        (stamp.value(QStringLiteral("size")).toDouble(-1) != double(video.size) ||
         stamp.value(QStringLiteral("modified")).toDouble(-1) != double(video.modified))) {
        entries_.remove(code);
    }
    return practiceFromJson(entries_.value(code));
}

void PracticeMemory::remember(const QString& code, const LessonPractice& practice) {
    // A lesson dropped by save() is never remembered again until load() clears forsaken_.
    if (forsaken_.contains(code)) return;
    QJsonObject entry = practiceToJson(practice, entries_.value(code));
    const Video video = noted(code);
    // With no video there is nothing to stamp, and the entry goes without one.
    if (video.size >= 0) {
        entry.insert(kVideoKey, QJsonObject{{QStringLiteral("size"), double(video.size)},
                                            {QStringLiteral("modified"), double(video.modified)}});
    }
    // An unchanged entry is not marked unsaved, so a lesson opened and left untouched causes no
    // write.
    if (entries_.contains(code) && entries_.value(code) == entry) return;
    entries_.insert(code, entry);
    unsaved_.insert(code);
}

void PracticeMemory::moveEntry(const QString& from, const QString& to) {
    if (from == to) return;
    // A from with no entry gives an empty object, which is still written under to.
    QJsonObject entry = entries_.take(from);
    // The stamp was of the video under the old key; the lesson's own is noted afresh.
    entry.remove(kVideoKey);
    unsaved_.remove(from);
    videos_.remove(from);
    // Both stamps go, so noted(to) stats the video afresh at its next call.
    videos_.remove(to);
    forsaken_.remove(to);
    dropped_.insert(from);
    // from's file entry is removed at the next save; to is taken off dropped_ in case an earlier
    // move dropped it.
    dropped_.remove(to);
    entries_.insert(to, entry);
    unsaved_.insert(to);
}

bool PracticeMemory::save(QString* error) {
    // After a failure other than a busy lock, every save fails at once until load() resets
    // writable_.
    if (!writable_) return fail(error, QStringLiteral("practice settings are not kept"));
    if (!hasUnsaved()) return true;
    QString why;
    const auto failed = [&] {
        writable_ = false;
        waiting_ = false;
        notice_ = QStringLiteral("Practice settings cannot be kept: ") + why;
        return fail(error, why);
    };
    LibraryLock lock;
    // Never waited for: the caller tries again later.
    if (!lock.lock(&why, 0)) {
        // Any lock failure other than another program holding it is treated as permanent.
        if (!lock.busy()) return failed();
        // The notice is set only for the first of a run of busy attempts; waiting_ suppresses it
        // for the rest.
        if (!waiting_) {
            notice_ = QStringLiteral("Practice settings not saved yet: ") +
                      fileError(pathForWriting(kPracticePath),
                                QStringLiteral("the library is locked by another program; "
                                               "they are saved once it is free"));
        }
        waiting_ = true;
        return fail(error, why);
    }
    waiting_ = false;
    ReadFile read = readFile();
    const bool readable = read.outcome != ReadFile::Outcome::Unreadable;
    if (!readable) {
        // Set aside, whether it was so when loaded or has become so since.
        if (!setAside(&why)) return failed();
        read.lessons = {};
    }
    QStringList written;
    QStringList removed;
    for (const QString& code : std::as_const(unsaved_)) {
        // Removed since the lesson was opened: its entry went, or its video did (or is
        // another one now).
        if ((readable && onDisk_.contains(code) && !read.lessons.contains(code)) ||
            noted(code) != videoOf(code) || forsaken_.contains(code)) {
            removed << code;
            continue;
        }
        read.lessons.insert(code, entries_.value(code));
        written << code;
    }
    for (const QString& code : std::as_const(removed)) {
        unsaved_.remove(code);
        forsaken_.insert(code);
        entries_.remove(code);
        onDisk_.remove(code);
    }
    if (!removed.isEmpty()) {
        notice_ = QStringLiteral(
                      "Practice settings of %1 are no longer kept: removed from the "
                      "library, or its video replaced, since it was opened")
                      .arg(removed.join(QStringLiteral(", ")));
    }
    bool dropped = false;
    // Only codes the file still holds count as a change needing a write.
    for (const QString& code : std::as_const(dropped_)) {
        if (!read.lessons.contains(code)) continue;
        read.lessons.remove(code);
        dropped = true;
    }
    // With nothing written or dropped, the write is skipped, but only when the file was readable:
    // a file just set aside must be replaced, even by an empty log.
    if (written.isEmpty() && !dropped && readable) {
        dropped_.clear();
        return true;
    }
    // On failure unsaved_ and dropped_ keep their codes, but writable_ is false, so they are not
    // retried until load().
    if (!writeFile(read.lessons, &why)) return failed();
    // onDisk_ and unsaved_ change only after the file was written, so a failed write leaves them
    // describing the old file.
    for (const QString& code : std::as_const(dropped_)) onDisk_.remove(code);
    dropped_.clear();
    for (const QString& code : std::as_const(written)) {
        unsaved_.remove(code);
        onDisk_.insert(code);
    }
    return true;
}

bool forgetPractice(const QString& code, QString* error) {
    LibraryLock lock;
    // Unlike save(), no timeout of 0 is passed to lock().
    if (!lock.lock(error)) return false;
    ReadFile read = readFile();
    // A missing or unreadable file, or one without the code, is left untouched and counts as
    // success.
    if (read.outcome != ReadFile::Outcome::Read || !read.lessons.contains(code)) return true;
    read.lessons.remove(code);
    return writeFile(read.lessons, error);
}

}  // namespace stepview::store
