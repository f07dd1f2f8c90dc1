/*
 * Converts routines between the JSON file and the Routine, RoutineStep and SpeedRamp structs, and
 * reads and edits that file. Reading snaps each number onto its range or falls back to a default,
 * and keeps the whole JSON object in other, so that stepToJson and routineToJson write keys
 * unknown here back unchanged. saveRoutine and removeRoutine both go through change(), which takes
 * the library lock, reads the file again, applies an edit to the routines array and writes the
 * whole file, so that routines changed by another program since the last read are kept.
 */
#include "store/routines.h"

#include <QJsonArray>

#include <cmath>

#include "store/json_file.h"

namespace stepview::store {

namespace {

const QString kRoutinesKey = QStringLiteral("routines");
const QString kWhat = QStringLiteral("routines file");

// A speed on the grid of 0.05 within 0.25 to 2.00, or 0 for none.
double speedOf(const QJsonValue& value) {
    const double speed = value.toDouble(0);
    if (!std::isfinite(speed) || speed < 0.25 || speed > 2.0) return 0;
    // Snaps to the 0.05 grid: 0.77 times 20 is 15.4, rounded to 15, giving 0.75. A non-number
    // reads as 0; NaN, infinity and values outside 0.25 to 2.0 give 0.
    return std::round(speed * 20) / 20;
}

SpeedRamp rampFromJson(const QJsonObject& object) {
    SpeedRamp ramp;
    ramp.from = speedOf(object.value(QStringLiteral("from")));
    ramp.to = speedOf(object.value(QStringLiteral("to")));
    const double step = object.value(QStringLiteral("step")).toDouble(0.05);
    ramp.step =
        std::isfinite(step) && step >= 0.05 && step <= 1.75 ? std::round(step * 20) / 20 : 0.05;
    ramp.repeatsEach = repeatsFromJson(object.value(QStringLiteral("each")), 1);
    // An endless count at each speed would never reach the next speed, so it is read as 1.
    if (ramp.repeatsEach == kEndless) ramp.repeatsEach = 1;
    // A ramp without a valid from and to is reset whole, so every step without a ramp holds the
    // same default values and compares equal on that field.
    if (!ramp.isSet()) ramp = {};
    return ramp;
}

// Reads the routines, or a garbled file's reason.
JsonFileRead readFile() {
    return readJsonFile(kRoutinesPath, kRoutinesKey, kWhat);
}

bool change(const std::function<void(QJsonArray&)>& edit, QString* error, int waitMs) {
    LibraryLock lock;
    // The lock is taken before the read so that no other writer using it can change the file
    // between this read and the write below.
    if (!lock.lock(error, waitMs)) return false;
    QJsonObject top;
    if (!readJsonFileForChange(kRoutinesPath, kRoutinesKey, kWhat, &top, error)) return false;
    QJsonArray routines = top.value(kRoutinesKey).toArray();
    edit(routines);
    top.insert(kRoutinesKey, routines);
    return writeJsonFile(kRoutinesPath, top, error);
}

int indexOf(const QJsonArray& routines, const QString& name) {
    for (int n = 0; n < routines.size(); ++n) {
        // Names compare exactly, letter case counting; the first match wins, so with duplicate
        // names only the first is replaced or removed.
        if (routines[n].toObject().value(QStringLiteral("name")).toString() == name) return n;
    }
    return -1;
}

}  // namespace

QList<double> SpeedRamp::speeds() const {
    if (!isSet()) return {};
    // Example: 0.6 to 0.9 in 0.05 gives count 6 and seven speeds, 0.60 to 0.90; the 1e-9 keeps a
    // quotient such as 5.9999999 from losing a step to floating error.
    const int count = int(std::floor(std::abs(to - from) / step + 1e-9));
    const double direction = to >= from ? 1 : -1;
    QList<double> result;
    for (int n = 0; n <= count; ++n)
        result << std::round((from + direction * n * step) * 100) / 100;
    // When the step does not divide the span, to is appended as a last, shorter step: 0.6 to 0.9
    // in 0.2 gives 0.6, 0.8, 0.9. The list always holds at least from, so last() has an element.
    if (!qFuzzyCompare(result.last(), to)) result << to;
    return result;
}

RoutineStep stepFromJson(const QJsonObject& object) {
    RoutineStep step;
    // The whole object is kept so that stepToJson writes back the keys not read here.
    step.other = object;
    step.lesson = object.value(QStringLiteral("lesson")).toString();
    step.section = object.value(QStringLiteral("section")).toString();
    step.repeats = repeatsFromJson(object.value(QStringLiteral("repeats")), 1);
    step.speed = speedOf(object.value(QStringLiteral("speed")));
    step.ramp = rampFromJson(object.value(QStringLiteral("ramp")).toObject());
    return step;
}

QJsonObject stepToJson(const RoutineStep& step) {
    QJsonObject object = step.other;
    object.insert(QStringLiteral("lesson"), step.lesson);
    // An empty section is removed rather than written as an empty string; the key's absence stands
    // for the whole lesson.
    if (step.section.isEmpty()) {
        object.remove(QStringLiteral("section"));
    } else {
        object.insert(QStringLiteral("section"), step.section);
    }
    object.insert(QStringLiteral("repeats"), repeatsToJson(step.repeats));
    object.insert(QStringLiteral("speed"), step.speed);
    if (step.ramp.isSet()) {
        // Starts from the stored ramp object so that unknown keys inside the ramp stay too.
        QJsonObject ramp = object.value(QStringLiteral("ramp")).toObject();
        ramp.insert(QStringLiteral("from"), step.ramp.from);
        ramp.insert(QStringLiteral("to"), step.ramp.to);
        ramp.insert(QStringLiteral("step"), step.ramp.step);
        ramp.insert(QStringLiteral("each"), step.ramp.repeatsEach);
        object.insert(QStringLiteral("ramp"), ramp);
    } else {
        object.remove(QStringLiteral("ramp"));
    }
    return object;
}

Routine routineFromJson(const QJsonObject& object) {
    Routine routine;
    routine.other = object;
    routine.name = object.value(QStringLiteral("name")).toString();
    // Entries of steps that are not objects are skipped here and so are gone when this routine is
    // next written.
    for (const QJsonValue& value : object.value(QStringLiteral("steps")).toArray()) {
        if (value.isObject()) routine.steps << stepFromJson(value.toObject());
    }
    return routine;
}

QJsonObject routineToJson(const Routine& routine) {
    QJsonObject object = routine.other;
    object.insert(QStringLiteral("name"), routine.name);
    QJsonArray steps;
    for (const RoutineStep& step : routine.steps) steps.append(stepToJson(step));
    object.insert(QStringLiteral("steps"), steps);
    return object;
}

RoutinesRead readRoutines() {
    RoutinesRead result;
    const JsonFileRead read = readFile();
    // Only an unreadable file gives a notice and no routines; otherwise every object entry under
    // the routines key is read and any other entry skipped.
    if (read.outcome == JsonFileRead::Outcome::Unreadable) {
        result.notice = read.error + QStringLiteral("; no routines are shown until it is mended");
        return result;
    }
    for (const QJsonValue& value : read.top.value(kRoutinesKey).toArray()) {
        if (value.isObject()) result.routines << routineFromJson(value.toObject());
    }
    return result;
}

bool saveRoutine(const Routine& routine, QString* error, const QString& replacing, int waitMs) {
    // With replacing set, the routine of that old name is overwritten in its place, so a rename
    // keeps the routine's position; if no routine has that name, this one is appended.
    const QString name = replacing.isEmpty() ? routine.name : replacing;
    return change(
        [&](QJsonArray& routines) {
            const int at = indexOf(routines, name);
            if (at >= 0) {
                routines[at] = routineToJson(routine);
            } else {
                routines.append(routineToJson(routine));
            }
        },
        error, waitMs);
}

bool removeRoutine(const QString& name, QString* error, int waitMs) {
    return change(
        [&](QJsonArray& routines) {
            // When none has that name the array is unchanged, but the file is still written.
            if (const int at = indexOf(routines, name); at >= 0) routines.removeAt(at);
        },
        error, waitMs);
}

}  // namespace stepview::store
