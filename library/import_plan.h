#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What an import takes in: the files it is given, and for each its lesson's code,
// description and picture, from a lessons.csv beside it or from its name.
namespace stepview::library {

struct ImportItem {
    QString file;       // the host path of the video (or of what is taken for one)
    QString shownName;  // the file as the report names it
    QString code;
    QString description;
    QString picture;  // empty: a frame of the video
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
// Reads the file; false with *error set when it cannot be read.
bool readLessonsCsv(const QString& path, QList<CsvLesson>* lessons, QString* error);
// Splits CSV text into rows of fields.
QList<QStringList> parseCsv(const QString& text);

// The files of the paths (folders listed, their subfolders too where recursive), in name
// order, as items. lessons.csv and the pictures that belong to a video are not items.
// Problems (a path that does not exist, an unreadable lessons.csv) go to problems.
QList<ImportItem> planImport(const QStringList& paths, bool recursive, QStringList* problems);

}  // namespace stepview::library
