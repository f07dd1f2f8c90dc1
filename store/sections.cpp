/*
 * Reads and writes the sections file: a top object whose lessons key maps each lesson code to an
 * object holding a sections array. sectionFromJson checks each field against its range and keeps
 * the default for anything missing, of the wrong type or out of range, and keeps the whole object
 * so that sectionToJson writes unknown keys back. saveSections and forgetSections take the library
 * lock, read the file again and write it whole, changing only the one lesson's entry.
 */
#include "store/sections.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

#include "store/file_error.h"
#include "store/json_file.h"

namespace stepview::store {

namespace {

const QString kLessonsKey = QStringLiteral("lessons");
const QString kSectionsKey = QStringLiteral("sections");
const QString kWhat = QStringLiteral("sections file");

// Only a JSON number counts; a string such as "1.5", a missing key or any other type gives the
// fallback.
double number(const QJsonObject& object, const QString& key, double fallback) {
    const QJsonValue value = object.value(key);
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : fallback;
}

bool flag(const QJsonObject& object, const QString& key) {
    return object.value(key).toBool(false);
}

qint64 mark(const QJsonObject& object, const QString& key, qint64 fallback) {
    const double value = number(object, key, -1);
    // Marks are whole non-negative numbers below 1e12: a fraction is cut off (12.7 gives 12), and
    // a negative, too large or missing value gives the fallback.
    return value >= 0 && value < 1e12 ? qint64(value) : fallback;
}

QList<Section> sectionsOf(const QJsonObject& lesson) {
    QList<Section> sections;
    for (const QJsonValue& value : lesson.value(kSectionsKey).toArray()) {
        if (value.isObject()) sections << sectionFromJson(value.toObject());
    }
    return sections;
}

}  // namespace

int repeatsFromJson(const QJsonValue& value, int fallback) {
    if (value.toString() == u"endless") return kEndless;
    const double n = value.toDouble(-1);
    // A count is cut to a whole number (2.9 gives 2); below 1 or above kMaxRepeats gives the
    // fallback.
    return n >= 1 && n <= kMaxRepeats ? int(n) : fallback;
}

QJsonValue repeatsToJson(int repeats) {
    return repeats == kEndless ? QJsonValue(QStringLiteral("endless")) : QJsonValue(repeats);
}

Section sectionFromJson(const QJsonObject& object) {
    Section s;
    s.other = object;
    s.name = object.value(QStringLiteral("name")).toString();
    s.a = mark(object, QStringLiteral("a"), 0);
    s.b = mark(object, QStringLiteral("b"), -1);
    // An end mark at or before the start is dropped, so a section has either no end or one after
    // its start: a = 500, b = 300 leaves b = -1.
    if (s.b >= 0 && s.b <= s.a) s.b = -1;
    const double speed = number(object, QStringLiteral("speed"), 1.0);
    // Out of range leaves s.speed as Section sets it; in range it is snapped to 0.05, so 0.83
    // becomes 0.85.
    if (speed >= 0.25 && speed <= 2.0) s.speed = std::round(speed * 20) / 20;
    s.mirror = flag(object, QStringLiteral("mirror"));
    const double zoom = number(object, QStringLiteral("zoom"), 1.0);
    if (zoom >= 1 && zoom <= 8) s.zoom = zoom;
    const double x = number(object, QStringLiteral("zoomX"), 0.5);
    const double y = number(object, QStringLiteral("zoomY"), 0.5);
    if (x >= 0 && x <= 1) s.zoomX = x;
    if (y >= 0 && y <= 1) s.zoomY = y;
    // The gap is cut to an int before the test, so 2.5 counts as 2; anything but 1, 2 or 4 leaves
    // gapSeconds as Section sets it.
    const int gap = int(number(object, QStringLiteral("gap"), 0));
    if (gap == 1 || gap == 2 || gap == 4) s.gapSeconds = gap;
    s.trainer = flag(object, QStringLiteral("trainer"));
    s.countIn = flag(object, QStringLiteral("countIn"));
    s.repeats = repeatsFromJson(object.value(QStringLiteral("repeats")), 1);
    return s;
}

QJsonObject sectionToJson(const Section& s) {
    QJsonObject object = s.other;
    object.insert(QStringLiteral("name"), s.name);
    // Marks are stored as JSON doubles; every mark below 1e12 is exact as a double and reads back
    // unchanged.
    object.insert(QStringLiteral("a"), double(s.a));
    object.insert(QStringLiteral("b"), double(s.b));
    object.insert(QStringLiteral("speed"), s.speed);
    object.insert(QStringLiteral("mirror"), s.mirror);
    object.insert(QStringLiteral("zoom"), s.zoom);
    object.insert(QStringLiteral("zoomX"), s.zoomX);
    object.insert(QStringLiteral("zoomY"), s.zoomY);
    object.insert(QStringLiteral("gap"), s.gapSeconds);
    object.insert(QStringLiteral("trainer"), s.trainer);
    object.insert(QStringLiteral("countIn"), s.countIn);
    object.insert(QStringLiteral("repeats"), repeatsToJson(s.repeats));
    return object;
}

SectionsRead readSections() {
    SectionsRead result;
    const JsonFileRead read = readJsonFile(kSectionsPath, kLessonsKey, kWhat);
    if (read.outcome == JsonFileRead::Outcome::Unreadable) {
        result.notice = read.error + QStringLiteral("; no sections are shown until it is mended");
        return result;
    }
    const QJsonObject lessons = read.top.value(kLessonsKey).toObject();
    for (auto it = lessons.begin(); it != lessons.end(); ++it) {
        const QList<Section> sections = sectionsOf(it.value().toObject());
        // Lessons whose sections are empty or unreadable are left out of the result.
        if (!sections.isEmpty()) result.lessons.insert(it.key(), sections);
    }
    return result;
}

bool saveSections(const QString& code, const QList<Section>& sections, QString* error, int waitMs,
                  const BeforeCommit& beforeCommit) {
    LibraryLock lock;
    if (!lock.lock(error, waitMs)) return false;
    QJsonObject top;
    if (!readJsonFileForChange(kSectionsPath, kLessonsKey, kWhat, &top, error)) return false;
    QJsonObject lessons = top.value(kLessonsKey).toObject();
    // An empty list removes the lesson's entry whole, its keys other than sections included.
    if (sections.isEmpty()) {
        lessons.remove(code);
    } else {
        // Starts from the lesson's stored object so that its other keys stay and only sections is
        // replaced.
        QJsonObject lesson = lessons.value(code).toObject();
        QJsonArray list;
        for (const Section& section : sections) list.append(sectionToJson(section));
        lesson.insert(kSectionsKey, list);
        lessons.insert(code, lesson);
    }
    top.insert(kLessonsKey, lessons);
    return writeJsonFile(kSectionsPath, top, error, beforeCommit);
}

bool forgetSections(const QString& code, QString* error) {
    LibraryLock lock;
    if (!lock.lock(error)) return false;
    const JsonFileRead read = readJsonFile(kSectionsPath, kLessonsKey, kWhat);
    // Any outcome other than Read leaves the file untouched and counts as success, so forgetting
    // never fails on the file's content.
    if (read.outcome != JsonFileRead::Outcome::Read) return true;
    QJsonObject top = read.top;
    QJsonObject lessons = top.value(kLessonsKey).toObject();
    // With no entry for the code nothing is written.
    if (!lessons.contains(code)) return true;
    lessons.remove(code);
    top.insert(kLessonsKey, lessons);
    return writeJsonFile(kSectionsPath, top, error);
}

}  // namespace stepview::store
