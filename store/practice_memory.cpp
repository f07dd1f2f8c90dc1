#include "store/practice_memory.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/library_lock.h"

namespace stepview::store {

namespace {

const QString kLessonsKey = QStringLiteral("lessons");

// What reading the file found.
struct ReadFile {
    enum class Outcome { Missing, Read, Unreadable } outcome = Outcome::Missing;
    QJsonObject lessons;
    QString error;  // Unreadable: the file and the reason
};

ReadFile readFile() {
    ReadFile result;
    const QString path = platform::findPath(kPracticePath);
    if (!QFileInfo::exists(path)) return result;
    result.outcome = ReadFile::Outcome::Unreadable;
    if (!checkLibraryFile(path, &result.error)) return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return result;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        result.error = fileError(path, QStringLiteral("not readable as JSON (%1 at byte %2)")
                                           .arg(parse.errorString())
                                           .arg(parse.offset));
        return result;
    }
    if (!document.isObject() || !document.object().value(kLessonsKey).isObject()) {
        result.error = fileError(path, QStringLiteral("not a practice memory (no \"lessons\")"));
        return result;
    }
    result.outcome = ReadFile::Outcome::Read;
    result.lessons = document.object().value(kLessonsKey).toObject();
    return result;
}

bool writeFile(const QJsonObject& lessons, QString* error) {
    QJsonObject top;
    top.insert(kLessonsKey, lessons);
    return replaceFileContent(pathForWriting(kPracticePath),
                              QJsonDocument(top).toJson(QJsonDocument::Indented), error);
}

// Renames the unreadable file to a name of its own beside it ("practice.json.bad", or with
// a number where that is taken), never over another file.
bool setAside(QString* error) {
    const QString path = platform::findPath(kPracticePath);
    if (!QFileInfo::exists(path)) return true;
    QString target = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".bad%1").arg(n);
    QFile file(path);
    if (!file.rename(target)) {
        return fail(error,
                    fileError(path, QStringLiteral("cannot set the unreadable file aside: ") +
                                        file.errorString()));
    }
    return true;
}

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
    const double value = readNumber(entry, key, -1);
    return value >= 0 && value < 1e12 ? qint64(value) : -1;
}

// The zoom and the centre of what is on show, as a lesson or a take keeps them.
void readZoom(const QJsonObject& entry, double* zoom, double* x, double* y) {
    const double z = readNumber(entry, QStringLiteral("zoom"), 1.0);
    if (z >= 1 && z <= 8) *zoom = z;
    const double zoomX = readNumber(entry, QStringLiteral("zoomX"), 0.5);
    const double zoomY = readNumber(entry, QStringLiteral("zoomY"), 0.5);
    if (zoomX >= 0 && zoomX <= 1) *x = zoomX;
    if (zoomY >= 0 && zoomY <= 1) *y = zoomY;
}

double readTempo(const QJsonObject& entry) {
    const double bpm = readNumber(entry, QStringLiteral("bpm"), 0);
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

QJsonObject takeToJson(const TakePractice& t, QJsonObject entry) {
    entry.insert(QStringLiteral("one"), double(t.one));
    entry.insert(QStringLiteral("bpm"), t.bpm);
    entry.insert(QStringLiteral("mirror"), t.mirror);
    entry.insert(QStringLiteral("zoom"), t.zoom);
    entry.insert(QStringLiteral("zoomX"), t.zoomX);
    entry.insert(QStringLiteral("zoomY"), t.zoomY);
    return entry;
}

bool isLayout(const QString& layout) {
    return layout == u"side" || layout == u"stacked" || layout == u"over";
}

}  // namespace

LessonPractice practiceFromJson(const QJsonObject& entry) {
    LessonPractice p;
    const double speed = readNumber(entry, QStringLiteral("speed"), 1.0);
    if (speed >= 0.25 && speed <= 2.0) p.speed = std::round(speed * 20) / 20;
    p.mirror = readBool(entry, QStringLiteral("mirror"), false);
    p.a = readMark(entry, QStringLiteral("a"));
    p.b = readMark(entry, QStringLiteral("b"));
    if (p.a >= 0 && p.b >= 0 && p.b <= p.a) p.b = -1;
    p.loop = readBool(entry, QStringLiteral("loop"), false);
    const int gap = int(readNumber(entry, QStringLiteral("gap"), 0));
    if (gap == 1 || gap == 2 || gap == 4) p.gapSeconds = gap;
    p.trainer = readBool(entry, QStringLiteral("trainer"), false);
    p.position = qMax<qint64>(0, readMark(entry, QStringLiteral("position")));
    p.playedMs = qMax<qint64>(0, readMark(entry, QStringLiteral("playedMs")));
    const double loops = readNumber(entry, QStringLiteral("loops"), 0);
    if (loops >= 0 && loops < 1e9) p.loops = int(loops);
    p.bpm = readTempo(entry);
    p.one = readMark(entry, QStringLiteral("one"));
    p.counts = readBool(entry, QStringLiteral("counts"), true);
    p.countIn = readBool(entry, QStringLiteral("countIn"), false);
    readZoom(entry, &p.zoom, &p.zoomX, &p.zoomY);
    p.take = entry.value(QStringLiteral("take")).toString();
    const QJsonObject takes = entry.value(QStringLiteral("takes")).toObject();
    for (auto it = takes.begin(); it != takes.end(); ++it) {
        if (it.value().isObject()) p.takes.insert(it.key(), takeFromJson(it.value().toObject()));
    }
    const QString layout = entry.value(QStringLiteral("takeLayout")).toString();
    if (isLayout(layout)) p.takeLayout = layout;
    p.takeSound = readBool(entry, QStringLiteral("takeSound"), false);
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
    entry.insert(QStringLiteral("zoom"), p.zoom);
    entry.insert(QStringLiteral("zoomX"), p.zoomX);
    entry.insert(QStringLiteral("zoomY"), p.zoomY);
    entry.insert(QStringLiteral("take"), p.take);
    // A take's keys this program does not know stay with it; a take forgotten goes.
    const QJsonObject before = entry.value(QStringLiteral("takes")).toObject();
    QJsonObject takes;
    for (auto it = p.takes.begin(); it != p.takes.end(); ++it)
        takes.insert(it.key(), takeToJson(it.value(), before.value(it.key()).toObject()));
    entry.insert(QStringLiteral("takes"), takes);
    entry.insert(QStringLiteral("takeLayout"), p.takeLayout);
    entry.insert(QStringLiteral("takeSound"), p.takeSound);
    return entry;
}

void PracticeMemory::load() {
    entries_.clear();
    unsaved_.clear();
    const ReadFile read = readFile();
    if (read.outcome == ReadFile::Outcome::Unreadable) {
        notice_ = read.error + QStringLiteral("; practice settings start afresh");
        return;
    }
    for (auto it = read.lessons.begin(); it != read.lessons.end(); ++it) {
        if (it.value().isObject()) entries_.insert(it.key(), it.value().toObject());
    }
}

QString PracticeMemory::takeNotice() {
    QString notice;
    notice.swap(notice_);
    return notice;
}

LessonPractice PracticeMemory::lesson(const QString& code) const {
    return practiceFromJson(entries_.value(code));
}

void PracticeMemory::remember(const QString& code, const LessonPractice& practice) {
    QJsonObject entry = practiceToJson(practice, entries_.value(code));
    if (entries_.contains(code) && entries_.value(code) == entry) return;
    entries_.insert(code, entry);
    unsaved_.insert(code);
}

bool PracticeMemory::save(QString* error) {
    if (!writable_) return fail(error, QStringLiteral("practice settings are not kept"));
    if (unsaved_.isEmpty()) return true;
    QString why;
    const auto failed = [&] {
        writable_ = false;
        notice_ = QStringLiteral("Practice settings cannot be kept: ") + why;
        return fail(error, why);
    };
    LibraryLock lock;
    if (!lock.lock(&why)) return failed();
    ReadFile read = readFile();
    if (read.outcome == ReadFile::Outcome::Unreadable) {
        // Set aside, whether it was so when loaded or has become so since.
        if (!setAside(&why)) return failed();
        read.lessons = {};
    }
    for (const QString& code : std::as_const(unsaved_))
        read.lessons.insert(code, entries_.value(code));
    if (!writeFile(read.lessons, &why)) return failed();
    unsaved_.clear();
    return true;
}

bool forgetPractice(const QString& code, QString* error) {
    LibraryLock lock;
    if (!lock.lock(error)) return false;
    ReadFile read = readFile();
    if (read.outcome != ReadFile::Outcome::Read || !read.lessons.contains(code)) return true;
    read.lessons.remove(code);
    return writeFile(read.lessons, error);
}

}  // namespace stepview::store
