#pragma once

#include <QString>
#include <QStringList>

#include "library/library_error.h"
#include "store/routines.h"
#include "store/sections.h"

// Sections and routines carried from one library to another in a small JSON file:
//
//   {"stepview": "practice", "version": 1,
//    "routine": {"name": "Warm-up", "steps": [...]},
//    "lessons": {"B-12": {"sections": [...]}}}
//
// A routine goes with the sections its steps name; a lesson's sections go alone. Lessons are
// matched by their exact code in the library the file is imported into.
namespace stepview::library {

// Writes the routine of that name, with the sections its steps name, to hostPath.
bool exportRoutine(const QString& name, const QString& hostPath, LibraryError* error);
// Writes the lesson's sections to hostPath.
bool exportSections(const QString& code, const QString& hostPath, LibraryError* error);

struct PracticeImport {
    // The routine as it was stored: its own name, or one made free ("Warm-up (2)") where the
    // library has a routine of that name; empty for a file of sections alone.
    QString routine;
    // The lessons whose sections were taken in (a section of a name the lesson has already
    // is replaced), and those of the file's lessons that this library does not hold: their
    // sections are not taken in, and the routine's steps of them are kept, to be skipped.
    QStringList lessons;
    QStringList missing;
};

// Takes in the file at hostPath. False with the error when the file is no such file or the
// library cannot be read or written; nothing is stored then, unless the error is a write
// error after some lessons' sections went in (they stay, whole).
bool importPractice(const QString& hostPath, PracticeImport* result, LibraryError* error);

}  // namespace stepview::library
