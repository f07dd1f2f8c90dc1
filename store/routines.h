#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "store/file_ops.h"
#include "store/library_lock.h"
#include "store/sections.h"

// The dancer's routines, kept beside the index in c:\cvglim\wd\routines.json in their
// order. A routine is a named list of steps; a step is a lesson's section (or the whole
// lesson) named by the lesson's code and the section's name, played a number of times at a
// speed, or a speed ramp:
//
//   {"routines": [{"name": "Warm-up", "steps": [
//       {"lesson": "B-12", "section": "Turn", "repeats": 4, "speed": 0.75},
//       {"lesson": "C-3", "ramp": {"from": 0.6, "to": 0.9, "step": 0.05, "each": 1}}]}]}
//
// A step whose lesson is no longer in the library stays (shown greyed and skipped). Keys
// this program does not know stay; the file is written as the sections file is.
namespace stepview::store {

inline const QString kRoutinesPath = QStringLiteral("c:\\cvglim\\wd\\routines.json");

// The speed going from one speed to another in steps, a number of repeats at each.
struct SpeedRamp {
    double from = 0;  // 0: no ramp
    double to = 0;
    double step = 0.05;
    int repeatsEach = 1;

    bool isSet() const { return from > 0 && to > 0 && step > 0; }
    // The speeds in their order, from and to included ("0.6× to 0.9× in 0.05 steps": 0.60,
    // 0.65, ... 0.90); a ramp down goes down.
    QList<double> speeds() const;
    bool operator==(const SpeedRamp&) const = default;
};

struct RoutineStep {
    QString lesson{};   // the lesson's exact code
    QString section{};  // empty: the whole lesson
    int repeats = 1;    // 1 to 999, or kEndless; without a ramp
    double speed = 0;   // 0: the section's own speed; without a ramp
    SpeedRamp ramp{};
    QJsonObject other{};  // the keys not known here

    bool operator==(const RoutineStep&) const = default;
};

struct Routine {
    QString name{};
    QList<RoutineStep> steps{};
    QJsonObject other{};

    bool operator==(const Routine&) const = default;
};

RoutineStep stepFromJson(const QJsonObject& object);
QJsonObject stepToJson(const RoutineStep& step);
Routine routineFromJson(const QJsonObject& object);
QJsonObject routineToJson(const Routine& routine);

struct RoutinesRead {
    QList<Routine> routines;
    QString notice;  // why the file was not read; empty when it was or is missing
};
RoutinesRead readRoutines();

// Stores the routine under its name: it replaces the one named replacing (its name before a
// rename; empty: routine.name) in its place, or is added at the end. The file is read again
// under the lock, so that the other routines stay as another program left them.
bool saveRoutine(const Routine& routine, QString* error = nullptr, const QString& replacing = {},
                 int waitMs = kLockWaitMs);
// Removes the routine of that name; none of that name is no error.
bool removeRoutine(const QString& name, QString* error = nullptr, int waitMs = kLockWaitMs);

}  // namespace stepview::store
