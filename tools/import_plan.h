#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What an import takes in: the files it is given, and for each its lesson's code,
// description and picture, from a lessons.csv beside it or from its name.
namespace stepview::tools {

struct ImportItem {
    QString file;       // the host path of the video (or of what is taken for one)
    QString shownName;  // the file as the report names it
    QString code;
    QString description;
    QString picture;  // empty: a frame of the video
    // Set for what is not taken in but only reported as skipped, with this reason: a file
    // that is not a plain file, a hidden file, a row of lessons.csv that cannot be read.
    QString refusal;
};

// The code a file name gives, made to read well: what is in brackets dropped, the words
// (letters and digits) joined with "-", as many whole words as fit in 12 characters.
// "Suzie Q (slow)" gives "Suzie-Q". Letters the index cannot hold lose their accents or go.
QString codeFromFileName(const QString& baseName);
// A free code for a taken one: the code with "-2", "-3", ..., cut at a word's end where it
// would not fit. Empty when none is free.
QString freeCode(const QString& code, const std::function<bool(const QString&)>& taken);
// The description a file name gives: its base name, underscores as blanks, cut to 80
// characters.
QString descriptionFromFileName(const QString& baseName);

// One line of lessons.csv: columns code, description, video, picture, after a header line
// that may name them in another order; fields may be quoted ("" for a quote inside).
struct CsvLesson {
    QString code;
    QString description;
    QString video;
    QString picture;
};
// A row of CSV text: its fields, or why it cannot be read.
struct CsvRow {
    int line = 0;  // where it begins, from 1
    QStringList fields;
    QString problem;  // empty for a row that was read
};
// Reads the file; false with *error set when it cannot be read. Rows that cannot be read
// (a quote never closed, a quote in a quoted field not doubled) are left out, each given in
// badRows with its problem.
bool readLessonsCsv(const QString& path, QList<CsvLesson>* lessons, QString* error,
                    QList<CsvRow>* badRows = nullptr);

// Splits CSV text into rows. A row that cannot be read is given with its problem, and the
// reading goes on at the line after the one it began on.
QList<CsvRow> parseCsvRows(const QString& text);
// The fields of the rows that can be read.
QList<QStringList> parseCsv(const QString& text);

// The files of the paths (folders listed, their subfolders too where recursive), in name
// order, as items. lessons.csv and the pictures that belong to a video are not items. What a
// folder holds that is no plain file (a FIFO, a socket, a link that leads nowhere), a hidden
// file, and a row of lessons.csv that cannot be read are items with a refusal. Problems (a
// path that does not exist, an unreadable lessons.csv) go to problems.
QList<ImportItem> planImport(const QStringList& paths, bool recursive, QStringList* problems);

}  // namespace stepview::tools
