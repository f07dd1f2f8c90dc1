/*
 * Turns chosen files and folders into import items, each a file with a code, description, shown
 * name and optional picture. planImport walks the paths; folders are listed in name order,
 * recursively on request without entering symlinked folders, and pictures that belong to a video
 * or are named in the folder's lessons.csv are skipped as items of their own. FolderCsv reads each
 * folder's lessons.csv once, and its rows, keyed by video file name, override what is otherwise
 * derived from the file name. Problems go into the caller's list and the plan goes on.
 * codeFromFileName, freeCode and descriptionFromFileName fit names into the Code and Description
 * field widths.
 */
#include "library/import_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"

namespace stepview::library {

using namespace stepview::store;

namespace {

const QString kLessonsCsv = QStringLiteral("lessons.csv");

bool isPictureName(const QString& fileName) {
    // Built once: every format the Qt image reader supports, lower-cased, plus jpg and jpeg. The
    // test lower-cases the suffix after the last dot, so "Photo.JPG" counts as a picture.
    static const QSet<QString> suffixes = [] {
        QSet<QString> found;
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            found.insert(QString::fromLatin1(format).toLower());
        }
        found.insert(QStringLiteral("jpg"));
        found.insert(QStringLiteral("jpeg"));
        return found;
    }();
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

// The lessons.csv of a folder, by video file name; read once per folder.
class FolderCsv {
public:
    // A folder already seen returns its cached table, so a read problem is reported once per
    // folder. A folder without the file caches an empty table. Rows with no video are dropped, and
    // of two rows for the same video the later one wins.
    const QHash<QString, CsvLesson>& of(const QString& folder, QStringList* problems) {
        auto found = byFolder_.constFind(folder);
        if (found != byFolder_.constEnd()) return *found;
        QHash<QString, CsvLesson> lessons;
        const QString path = QDir(folder).filePath(kLessonsCsv);
        if (QFileInfo(path).isFile()) {
            QList<CsvLesson> rows;
            QString error;
            // problems is dereferenced here without a check, so callers always pass a list. On
            // failure readLessonsCsv leaves rows empty.
            if (!readLessonsCsv(path, &rows, &error)) {
                *problems << error;
            }
            for (const CsvLesson& row : std::as_const(rows)) {
                if (!row.video.isEmpty()) lessons.insert(row.video, row);
            }
        }
        // The returned reference points into the cache; callers finish with it before the next
        // call to of(), since a later insert may move the stored tables.
        return *byFolder_.insert(folder, lessons);
    }

private:
    QHash<QString, QHash<QString, CsvLesson>> byFolder_;
};

void addFile(const QFileInfo& file, const QString& shownName, FolderCsv& csv,
             QList<ImportItem>& items, QStringList* problems) {
    const QString folder = file.absolutePath();
    const QHash<QString, CsvLesson>& lessons = csv.of(folder, problems);
    ImportItem item;
    item.file = file.absoluteFilePath();
    item.shownName = shownName;
    const QString base = file.completeBaseName();
    // The row is matched by the exact file name, extension included. A blank code or description
    // in the row falls back to the name-derived one, and the row's picture is taken relative to
    // the video's folder.
    const auto row = lessons.constFind(file.fileName());
    if (row != lessons.constEnd()) {
        item.code = row->code.trimmed().isEmpty() ? codeFromFileName(base) : row->code.trimmed();
        item.description = row->description.trimmed().isEmpty() ? descriptionFromFileName(base)
                                                                : row->description.trimmed();
        if (!row->picture.trimmed().isEmpty()) {
            item.picture = QDir(folder).filePath(row->picture.trimmed());
        }
    } else {
        item.code = codeFromFileName(base);
        item.description = descriptionFromFileName(base);
    }
    if (item.picture.isEmpty()) {
        // A picture with the same base name beside the video.
        const QDir dir(folder);
        // The glob also matches names such as "base.x.jpg", whose complete base name is "base.x",
        // so the base names are compared again; the first listed picture that matches is taken.
        for (const QString& name : dir.entryList({base + QStringLiteral(".*")}, QDir::Files)) {
            if (name != file.fileName() && QFileInfo(name).completeBaseName() == base &&
                isPictureName(name)) {
                item.picture = dir.filePath(name);
                break;
            }
        }
    }
    items << item;
}

void addFolder(const QDir& root, const QDir& dir, bool recursive, FolderCsv& csv,
               QList<ImportItem>& items, QStringList* problems) {
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Base names of every non-picture file in this folder, lessons.csv included, so a picture
    // sharing one of them is taken as that file's picture.
    QSet<QString> nonPictureBases;
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && !isPictureName(entry.fileName())) {
            nonPictureBases.insert(entry.completeBaseName());
        }
    }
    QSet<QString> csvPictures;
    // Picture names as the CSV gives them; they match only a bare file name in this folder, since
    // entries are compared by file name.
    for (const CsvLesson& row : csv.of(dir.absolutePath(), problems)) {
        if (!row.picture.isEmpty()) csvPictures.insert(row.picture.trimmed());
    }
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Symlinked folders are not entered, which also keeps a link loop from recursing
            // forever.
            if (recursive && !entry.isSymLink()) {
                addFolder(root, QDir(entry.absoluteFilePath()), recursive, csv, items, problems);
            }
            continue;
        }
        const QString name = entry.fileName();
        // Any other file, including a lone picture, becomes an item.
        if (name.compare(kLessonsCsv, Qt::CaseInsensitive) == 0) continue;
        // A video's picture is taken with it.
        if (isPictureName(name) &&
            (nonPictureBases.contains(entry.completeBaseName()) || csvPictures.contains(name))) {
            continue;
        }
        // The shown name is relative to the top folder passed to planImport, as in
        // "sub/video.mp4".
        addFile(entry, root.relativeFilePath(entry.absoluteFilePath()), csv, items, problems);
    }
}

}  // namespace

QString codeFromFileName(const QString& baseName) {
    // The cap is the Code field's width in the index.
    const int width = spanOf(Field::Code).width;
    // What is in brackets goes: "(slow)", "[1080p]", "{copy}".
    static const QRegularExpression bracketed(
        QStringLiteral("\\([^)]*\\)?|\\[[^\\]]*\\]?|\\{[^}]*\\}?"));
    QString name = baseName;
    // An unclosed bracket removes everything to the end: "intro (slow" becomes "intro ".
    name.remove(bracketed);
    // Accents stay where the index can hold the letter; letters it cannot hold lose their
    // accents where that gives one it can ("ł" stays out, "ő" becomes "o").
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty()) words << word;
        word.clear();
    };
    // Any character that is not a letter or digit, underscore included, ends a word. For "Łódź",
    // "Ł" has no plain form and is dropped, "ó" stays and "ź" becomes "z", giving "ódz".
    for (const QChar c : name) {
        QChar kept = c;
        if (c.unicode() > 0xFF) {
            const QString plain = QString(c).normalized(QString::NormalizationForm_KD);
            kept = !plain.isEmpty() && plain[0].unicode() <= 0xFF ? plain[0] : QChar();
        }
        if (!kept.isNull() && kept.isLetterOrNumber()) {
            word += kept;
        } else if (kept.isNull() && c.isLetterOrNumber()) {
            continue;  // a letter the index cannot hold: the word goes on without it
        } else {
            endWord();
        }
    }
    endWord();
    // Words joined with "-", as many whole words as fit; a first word too long is cut.
    QString code;
    // With a width of 8, the words "intro", "part" give "intro" since "intro-part" is 10 long; a
    // single word "introduction" is cut to "introduc".
    for (const QString& w : std::as_const(words)) {
        const QString joined = code.isEmpty() ? w : code + u'-' + w;
        if (joined.size() <= width) {
            code = joined;
        } else {
            if (code.isEmpty()) code = w.left(width);
            break;
        }
    }
    // No "1" first (an empty slot), no device name.
    if (code.startsWith(u'1')) code = (u'-' + code).left(width);
    if (code.isEmpty()) code = QStringLiteral("lesson");
    // A code isSafeCode rejects keeps its first width - 1 characters and ends in "-"; one shorter
    // than the width keeps every character and gains the "-".
    if (!isSafeCode(code)) code = code.left(width - 1) + u'-';
    return code;
}

// Tries suffixes "-2" to "-9999" in turn and returns the first candidate taken() rejects, or an
// empty string if all are taken. With a width of 8 and "intro-part", "-2" leaves room 6, "intro-"
// is cut at its dash because "p" follows, and the candidate is "intro-2".
QString freeCode(const QString& code, const std::function<bool(const QString&)>& taken) {
    const int width = spanOf(Field::Code).width;
    for (int n = 2; n < 10000; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        const int room = width - int(suffix.size());
        QString kept = code.left(room);
        // Cut at the end of a word where the code is made of words.
        const qsizetype lastDash = kept.lastIndexOf(u'-');
        // A dash at position 0, as in "-1st", is never a cut point.
        if (code.size() > room && code[room] != u'-' && lastDash > 0) kept.truncate(lastDash);
        const QString candidate = kept.trimmed() + suffix;
        if (!taken(candidate)) return candidate;
    }
    return {};
}

// Underscores and control characters become blanks and characters above 0xFF become "?".
// simplified() collapses runs of blanks, so "my__lesson\tone" gives "my lesson one"; the last trim
// drops a blank the width cut may leave at the end.
QString descriptionFromFileName(const QString& baseName) {
    QString description;
    for (const QChar c : baseName) {
        const char16_t u = c.unicode();
        if (u == u'_' || u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            description += u' ';
        } else {
            description += u > 0xFF ? QChar(u'?') : c;
        }
    }
    return description.simplified().left(spanOf(Field::Description).width).trimmed();
}

// A quote opens a quoted field only when the field so far is blank, and those blanks are dropped;
// "" inside quotes gives one quote, and text after the closing quote joins the field. Line breaks
// inside quotes stay in the field. CR, LF and CRLF all end a row, blank lines give no row, and a
// last row without a line break is still kept. Example: a, "b""c" ,d gives a, b"c followed by a
// blank, and d.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (fieldStarted || !field.isEmpty()) rows << (row << field);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty()) rows << (row << field);
    return rows;
}

bool readLessonsCsv(const QString& path, QList<CsvLesson>* lessons, QString* error) {
    lessons->clear();
    // At most kMaxLibraryFileBytes are read, after checkLibraryFile has accepted the path.
    if (!checkLibraryFile(path, error)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(path, QStringLiteral("cannot read: ") + file.errorString()));
    }
    const QByteArray bytes = file.read(kMaxLibraryFileBytes);
    QString text = QString::fromUtf8(bytes);
    // Not UTF-8: the system's ANSI code page of the index, Latin-1.
    if (text.contains(QChar::ReplacementCharacter)) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QList<QStringList> rows = parseCsv(text);
    if (rows.isEmpty()) return true;
    // The header names the columns; unknown names are left aside.
    int column[4] = {0, 1, 2, 3};
    const QStringList names{QStringLiteral("code"), QStringLiteral("description"),
                            QStringLiteral("video"), QStringLiteral("picture")};
    const QStringList& header = rows.first();
    bool named = false;
    for (int n = 0; n < 4; ++n) {
        for (qsizetype at = 0; at < header.size(); ++at) {
            if (header[at].trimmed().compare(names[n], Qt::CaseInsensitive) == 0) {
                if (!named) std::fill(std::begin(column), std::end(column), -1);
                named = true;
                column[n] = int(at);
            }
        }
    }
    // The first row is always skipped as the header, even when no name in it was recognised. Only
    // the video cell is trimmed here; addFile trims the rest.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const auto cell = [&row, &column](int n) {
            return column[n] >= 0 && column[n] < row.size() ? row[column[n]] : QString();
        };
        *lessons << CsvLesson{cell(0), cell(1), cell(2).trimmed(), cell(3)};
    }
    return true;
}

// Paths are handled in order, and one FolderCsv serves them all, so a folder reached twice reads
// its CSV once. A file named directly keeps the path as given for its shown name. Nothing removes
// duplicates: a file reached twice gives two items.
QList<ImportItem> planImport(const QStringList& paths, bool recursive, QStringList* problems) {
    QList<ImportItem> items;
    FolderCsv csv;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir dir(info.absoluteFilePath());
            addFolder(dir, dir, recursive, csv, items, problems);
        } else if (info.exists()) {
            addFile(info, path, csv, items, problems);
        } else {
            *problems << fileError(path, QStringLiteral("no such file or folder"));
        }
    }
    return items;
}

}  // namespace stepview::library
