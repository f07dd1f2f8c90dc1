#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "store/file_ops.h"
#include "store/library_lock.h"

// The named sections of the lessons, kept beside the index in c:\cvglim\wd\sections.json,
// keyed by the lesson's exact code, each lesson's in the dancer's order:
//
//   {"lessons": {"B-12": {"sections": [{"name": "Turn", "a": 1200, "b": 3400,
//                                       "speed": 0.75, "repeats": 4, ...}]}}}
//
// Keys this program does not know stay, in a lesson's object and in each section's. The file
// is replaced crash-safely under the library lock and never reached through a link; a file
// that cannot be read is set aside (sections.json.bad, ...) before the next write.
namespace stepview::store {

inline const QString kSectionsPath = QStringLiteral("c:\\cvglim\\wd\\sections.json");

// A repeat count that never runs out.
inline constexpr int kEndless = 0;
inline constexpr int kMaxRepeats = 999;

// A stretch of a lesson practised on its own: its loop marks (milliseconds of the lesson's
// video; B -1 for the lesson's end) and how it is played.
struct Section {
    QString name{};
    qint64 a = 0;
    qint64 b = -1;
    double speed = 1.0;  // 0.25 to 2.00
    bool mirror = false;
    double zoom = 1.0;  // 1 to 8, centred on zoomX, zoomY (shares of the frame)
    double zoomX = 0.5;
    double zoomY = 0.5;
    int gapSeconds = 0;  // 0, 1, 2 or 4
    bool trainer = false;
    bool countIn = false;
    int repeats = 1;      // 1 to 999, or kEndless
    QJsonObject other{};  // the section's object as read: the keys not known here stay

    bool operator==(const Section&) const = default;
};

// A section read from its object: a field missing, of the wrong type or out of range takes
// its default. Written over the object it was read from, its other keys kept.
Section sectionFromJson(const QJsonObject& object);
QJsonObject sectionToJson(const Section& section);
// The repeat count of a "repeats" value: a number 1 to 999 or "endless"; fallback else.
int repeatsFromJson(const QJsonValue& value, int fallback);
QJsonValue repeatsToJson(int repeats);

// Every lesson's sections as the file holds them. A file that cannot be read gives none,
// with the reason in notice (one line naming the file).
struct SectionsRead {
    QHash<QString, QList<Section>> lessons;
    QString notice;
};
SectionsRead readSections();

// Replaces the lesson's sections in the file (none: the lesson's entry goes), under the
// library lock (waited for up to waitMs): the file is read again, so that other lessons'
// sections, written by another program meanwhile, stay. False with the reason when the
// lock cannot be had or the file cannot be written; a garbled file is set aside first.
bool saveSections(const QString& code, const QList<Section>& sections, QString* error = nullptr,
                  int waitMs = kLockWaitMs, const BeforeCommit& beforeCommit = {});

// Removes the lesson's sections, as its deletion from the library does (the lock nests, so
// a caller may hold it). A file without the lesson, or one that cannot be read, is left.
bool forgetSections(const QString& code, QString* error = nullptr);

}  // namespace stepview::store
