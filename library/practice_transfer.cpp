/*
 * Carries sections and routines between libraries as JSON. An export builds a "lessons" object,
 * optionally with a "routine", stamps it with the tag and version, and writes it in one
 * replacement. An import checks the file and requires the tag and a "lessons" object. It then
 * loads the index, routines and sections, merges each held lesson's sections by name and saves
 * them lesson by lesson. Last, it stores the routine under a free name. Lessons the index does not
 * hold exactly are gathered in missing.
 */
#include "library/practice_transfer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include "library/index_image.h"
#include "store/file_ops.h"

namespace stepview::library {

namespace {

using What = LibraryError::What;

const QString kTag = QStringLiteral("stepview");
const QString kKind = QStringLiteral("practice");

bool failed(LibraryError* error, What what, const QString& file, const QString& reason) {
    *error = {what, file, reason};
    return false;
}

// Each lesson code maps to an object whose "sections" array holds its sections in list order.
QJsonObject lessonsObject(const QHash<QString, QList<store::Section>>& lessons) {
    QJsonObject object;
    for (auto it = lessons.begin(); it != lessons.end(); ++it) {
        QJsonArray list;
        for (const store::Section& section : it.value()) list.append(store::sectionToJson(section));
        object.insert(it.key(), QJsonObject{{QStringLiteral("sections"), list}});
    }
    return object;
}

bool writeTransfer(const QString& hostPath, QJsonObject top, LibraryError* error) {
    // Tag and version are added last, overriding any keys of the same name in top.
    top.insert(kTag, kKind);
    top.insert(QStringLiteral("version"), 1);
    QString why;
    if (!store::replaceFileContent(hostPath, QJsonDocument(top).toJson(QJsonDocument::Indented),
                                   &why)) {
        return failed(error, What::Write, {}, why);
    }
    return true;
}

// The lesson's code as the library holds it exactly, or false.
bool holds(const IndexImage& index, const QString& code) {
    // A slot found by slotOf counts only where that slot's trimmed code equals code exactly.
    const int slot = index.slotOf(code);
    return slot > 0 && index.record(slot).trimmedCode() == code;
}

QString freeName(const QString& name, const QList<store::Routine>& routines) {
    QSet<QString> taken;
    for (const store::Routine& routine : routines) taken.insert(routine.name);
    QString free = name;
    // With "Warm-up" and "Warm-up (2)" taken, this gives "Warm-up (3)"; a free name is returned
    // unchanged.
    for (int n = 2; taken.contains(free); ++n) free = QStringLiteral("%1 (%2)").arg(name).arg(n);
    return free;
}

}  // namespace

bool exportRoutine(const QString& name, const QString& hostPath, LibraryError* error) {
    const store::RoutinesRead routines = store::readRoutines();
    if (!routines.notice.isEmpty()) return failed(error, What::Index, {}, routines.notice);
    const store::Routine* found = nullptr;
    // Where routines share a name, the last one wins.
    for (const store::Routine& routine : routines.routines) {
        if (routine.name == name) found = &routine;
    }
    if (!found)
        return failed(error, What::Refused, {}, QStringLiteral("no routine \"%1\"").arg(name));
    const store::SectionsRead sections = store::readSections();
    QHash<QString, QList<store::Section>> used;
    // Steps without a section carry nothing. Several steps of one lesson gather into one list
    // without repeats, and a lesson none of whose named sections exist is dropped again.
    for (const store::RoutineStep& step : found->steps) {
        if (step.section.isEmpty()) continue;
        QList<store::Section>& list = used[step.lesson];
        for (const store::Section& section : sections.lessons.value(step.lesson)) {
            if (section.name == step.section && !list.contains(section)) list << section;
        }
        if (list.isEmpty()) used.remove(step.lesson);
    }
    return writeTransfer(hostPath,
                         {{QStringLiteral("routine"), store::routineToJson(*found)},
                          {QStringLiteral("lessons"), lessonsObject(used)}},
                         error);
}

bool exportSections(const QString& code, const QString& hostPath, LibraryError* error) {
    const store::SectionsRead sections = store::readSections();
    if (!sections.notice.isEmpty()) return failed(error, What::Index, {}, sections.notice);
    const QList<store::Section> list = sections.lessons.value(code);
    if (list.isEmpty())
        return failed(error, What::Refused, {}, QStringLiteral("\"%1\" has no sections").arg(code));
    return writeTransfer(hostPath, {{QStringLiteral("lessons"), lessonsObject({{code, list}})}},
                         error);
}

bool importPractice(const QString& hostPath, PracticeImport* result, LibraryError* error) {
    *result = {};
    QString why;
    if (!store::checkLibraryFile(hostPath, &why)) return failed(error, What::Source, {}, why);
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(error, What::Source, hostPath,
                      QStringLiteral("cannot read: ") + file.errorString());
    // A parse error is not checked; invalid JSON gives an empty object, which then fails the tag
    // test.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject top = document.object();
    if (top.value(kTag).toString() != kKind || !top.value(QStringLiteral("lessons")).isObject()) {
        return failed(error, What::Source, hostPath,
                      QStringLiteral("not a file of sections or a routine"));
    }
    IndexImage index;
    // The index is needed only for the exact-code test of holds.
    if (!index.load(&why)) return failed(error, What::Index, {}, why);
    const store::RoutinesRead routines = store::readRoutines();
    if (!routines.notice.isEmpty()) return failed(error, What::Index, {}, routines.notice);
    const store::SectionsRead sections = store::readSections();
    if (!sections.notice.isEmpty()) return failed(error, What::Index, {}, sections.notice);

    const QJsonObject lessons = top.value(QStringLiteral("lessons")).toObject();
    QSet<QString> missing;
    // Per lesson, the file's sections replace same-named ones already stored or are appended;
    // nameless ones are skipped, and lessons not held are only recorded as missing.
    for (auto it = lessons.begin(); it != lessons.end(); ++it) {
        if (!holds(index, it.key())) {
            missing.insert(it.key());
            continue;
        }
        QList<store::Section> kept = sections.lessons.value(it.key());
        for (const QJsonValue& value :
             it.value().toObject().value(QStringLiteral("sections")).toArray()) {
            const store::Section section = store::sectionFromJson(value.toObject());
            if (section.name.isEmpty()) continue;
            const auto same = std::find_if(kept.begin(), kept.end(), [&](const store::Section& s) {
                return s.name == section.name;
            });
            if (same != kept.end()) {
                *same = section;
            } else {
                kept << section;
            }
        }
        // Each lesson is saved at once, so a later failure leaves the earlier lessons stored.
        if (!store::saveSections(it.key(), kept, &why)) return failed(error, What::Write, {}, why);
        result->lessons << it.key();
    }
    // The routine is stored even where some steps name missing lessons; those steps are kept and
    // their lessons added to missing.
    if (top.value(QStringLiteral("routine")).isObject()) {
        store::Routine routine =
            store::routineFromJson(top.value(QStringLiteral("routine")).toObject());
        routine.name = freeName(routine.name.isEmpty() ? QStringLiteral("Routine") : routine.name,
                                routines.routines);
        for (const store::RoutineStep& step : routine.steps) {
            if (!holds(index, step.lesson)) missing.insert(step.lesson);
        }
        if (!store::saveRoutine(routine, &why)) return failed(error, What::Write, {}, why);
        result->routine = routine.name;
    }
    // Both lists are sorted, so the result does not depend on JSON or set order.
    result->lessons.sort();
    result->missing = missing.values();
    result->missing.sort();
    return true;
}

}  // namespace stepview::library
