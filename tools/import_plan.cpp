#include "tools/import_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_names.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"

namespace stepview::tools {

using namespace stepview::store;

namespace {

const QString kLessonsCsv = QStringLiteral("lessons.csv");

bool isPictureName(const QString& fileName) {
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

// What the import needs of a folder, each read once: its lessons.csv, by video file name, with
// the rows that could not be read, and the names of its files.
class Folders {
public:
    const QHash<QString, CsvLesson>& lessons(const QString& folder, QStringList* problems) {
        return read(folder, problems).lessons;
    }

    // Items for the rows of the folder's lessons.csv that could not be read, the first time
    // they are asked for; shownCsv is the file as the report names it.
    void tellBadRows(const QString& folder, const QString& shownCsv, QList<ImportItem>& items,
                     QStringList* problems) {
        Facts& facts = read(folder, problems);
        if (facts.badRowsTold) return;
        facts.badRowsTold = true;
        for (const CsvRow& row : std::as_const(facts.badRows)) {
            ImportItem item;
            item.file = QDir(folder).filePath(kLessonsCsv);
            item.shownName = QStringLiteral("%1 line %2").arg(shownCsv).arg(row.line);
            item.refusal = row.problem;
            items << item;
        }
    }

    // The folder's files, by the names they are shown and read by, each with the path that
    // opens it (a link for a name Qt cannot hold), in name order.
    const QList<std::pair<QString, QString>>& files(const QString& folder) {
        Facts& facts = byFolder_[folder];
        if (facts.filesRead) return facts.files;
        facts.filesRead = true;
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            facts.files.append({name, dir.filePath(name)});
        for (const UndecodableEntry& entry : undecodableEntries(folder)) {
            if (!entry.isFile) continue;
            const QString link =
                linkTo(QFile::encodeName(folder) + '/' + entry.name, entry.shownName, nullptr);
            if (!link.isEmpty()) facts.files.append({entry.shownName, link});
        }
        return facts.files;
    }

    // The path that opens the folder's file of this name, or an empty string.
    QString pathOf(const QString& folder, const QString& name) {
        for (const auto& [shown, path] : files(folder)) {
            if (shown == name) return path;
        }
        return {};
    }

private:
    struct Facts {
        bool csvRead = false;
        QHash<QString, CsvLesson> lessons;
        QList<CsvRow> badRows;
        bool badRowsTold = false;
        bool filesRead = false;
        QList<std::pair<QString, QString>> files;
    };

    Facts& read(const QString& folder, QStringList* problems) {
        Facts& facts = byFolder_[folder];
        if (facts.csvRead) return facts;
        facts.csvRead = true;
        const QString path = QDir(folder).filePath(kLessonsCsv);
        if (!QFileInfo(path).isFile()) return facts;
        QList<CsvLesson> rows;
        QString error;
        if (!readLessonsCsv(path, &rows, &error, &facts.badRows)) *problems << error;
        for (const CsvLesson& row : std::as_const(rows)) {
            if (!row.video.isEmpty()) facts.lessons.insert(row.video, row);
        }
        return facts;
    }

    QHash<QString, Facts> byFolder_;
};

// The file name of the lessons.csv beside a file, as the report names it: in the folder the
// file was named in.
QString csvBeside(const QString& shownFile) {
    const QString folder = QFileInfo(shownFile).path();
    return folder == u"." ? kLessonsCsv : folder + u'/' + kLessonsCsv;
}

// The file as an item. folder is where it lies, which for a link to a file of a name Qt cannot
// hold is not where the link lies; the file's name is the link's.
void addFile(const QFileInfo& file, const QString& folder, const QString& shownName,
             Folders& folders, QList<ImportItem>& items, QStringList* problems) {
    folders.tellBadRows(folder, csvBeside(shownName), items, problems);
    const QHash<QString, CsvLesson>& lessons = folders.lessons(folder, problems);
    ImportItem item;
    item.file = file.absoluteFilePath();
    item.shownName = shownName;
    const QString base = file.completeBaseName();
    const auto row = lessons.constFind(file.fileName());
    if (row != lessons.constEnd()) {
        item.code = row->code.trimmed().isEmpty() ? codeFromFileName(base) : row->code.trimmed();
        item.description = row->description.trimmed().isEmpty() ? descriptionFromFileName(base)
                                                                : row->description.trimmed();
        if (const QString picture = row->picture.trimmed(); !picture.isEmpty()) {
            item.picture = folders.pathOf(folder, picture);
            if (item.picture.isEmpty()) item.picture = QDir(folder).filePath(picture);
        }
    } else {
        item.code = codeFromFileName(base);
        item.description = descriptionFromFileName(base);
    }
    if (item.picture.isEmpty()) {
        // A picture with the same base name beside the video; names are compared, never
        // taken for patterns.
        for (const auto& [name, path] : folders.files(folder)) {
            if (name != file.fileName() && QFileInfo(name).completeBaseName() == base &&
                isPictureName(name)) {
                item.picture = path;
                break;
            }
        }
    }
    items << item;
}

// An item that is only reported as skipped.
void addRefusal(const QString& file, const QString& shownName, const QString& why,
                QList<ImportItem>& items) {
    ImportItem item;
    item.file = file;
    item.shownName = shownName;
    item.refusal = why;
    items << item;
}

// An entry of a folder, as the import looks at it.
struct Entry {
    QString name;  // as it is shown and read
    QString path;  // what opens it
    bool isFolder = false;
    bool isFile = false;
    bool isLink = false;
};

// Everything the folder holds, so that what is not taken in can be told: what QDir lists, in
// name order, then what it leaves out (names Qt cannot hold), through links.
QList<Entry> entriesOf(const QDir& dir) {
    QList<Entry> entries;
    const QFileInfoList listed = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : listed) {
        entries.append({entry.fileName(), entry.absoluteFilePath(), entry.isDir(), entry.isFile(),
                        entry.isSymLink()});
    }
    const QByteArray folder = QFile::encodeName(dir.absolutePath());
    for (const UndecodableEntry& entry : undecodableEntries(dir.absolutePath())) {
        QString path;
        if (entry.isFile || entry.isFolder)
            path = linkTo(folder + '/' + entry.name, entry.shownName, nullptr);
        entries.append(
            {entry.shownName, path, entry.isFolder, entry.isFile && !path.isEmpty(), entry.isLink});
    }
    return entries;
}

void addFolder(const QDir& dir, const QString& shownPrefix, bool recursive, Folders& folders,
               QList<ImportItem>& items, QStringList* problems) {
    const QList<Entry> entries = entriesOf(dir);
    const QString folder = dir.absolutePath();
    QSet<QString> nonPictureBases;
    for (const Entry& entry : entries) {
        if (entry.isFile && !isPictureName(entry.name))
            nonPictureBases.insert(QFileInfo(entry.name).completeBaseName());
    }
    QSet<QString> csvPictures;
    for (const CsvLesson& row : folders.lessons(folder, problems)) {
        if (!row.picture.isEmpty()) csvPictures.insert(row.picture.trimmed());
    }
    folders.tellBadRows(folder, shownPrefix + kLessonsCsv, items, problems);
    for (const Entry& entry : entries) {
        const QString& name = entry.name;
        if (entry.isFolder) {
            // Hidden folders and links to folders are not gone into.
            if (recursive && !entry.isLink && !name.startsWith(u'.') && !entry.path.isEmpty()) {
                addFolder(QDir(entry.path), shownPrefix + name + u'/', recursive, folders, items,
                          problems);
            }
            continue;
        }
        const QString shownName = shownPrefix + name;
        if (!entry.isFile) {
            // A FIFO, a socket, a device, a link that leads nowhere.
            addRefusal(entry.path, shownName, QStringLiteral("not a plain file"), items);
            continue;
        }
        if (name.compare(kLessonsCsv, Qt::CaseInsensitive) == 0) continue;
        if (name.startsWith(u'.')) {
            addRefusal(entry.path, shownName, QStringLiteral("a hidden file"), items);
            continue;
        }
        // A video's picture is taken with it.
        if (isPictureName(name) && (nonPictureBases.contains(QFileInfo(name).completeBaseName()) ||
                                    csvPictures.contains(name))) {
            continue;
        }
        addFile(QFileInfo(entry.path), folder, shownName, folders, items, problems);
    }
}

}  // namespace

QString codeFromFileName(const QString& baseName) {
    const int width = spanOf(Field::Code).width;
    // What is in brackets goes: "(slow)", "[1080p]", "{copy}".
    static const QRegularExpression bracketed(
        QStringLiteral("\\([^)]*\\)?|\\[[^\\]]*\\]?|\\{[^}]*\\}?"));
    QString name = baseName;
    name.remove(bracketed);
    // Accents stay where the index can hold the letter; letters it cannot hold lose their
    // accents where that gives one it can ("ł" stays out, "ő" becomes "o").
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty()) words << word;
        word.clear();
    };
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
    if (!isSafeCode(code)) code = code.left(width - 1) + u'-';
    return code;
}

QString freeCode(const QString& code, const std::function<bool(const QString&)>& taken) {
    const int width = spanOf(Field::Code).width;
    for (int n = 2; n < 10000; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        const int room = width - int(suffix.size());
        QString kept = code.left(room);
        // Cut at the end of a word where the code is made of words.
        const qsizetype lastDash = kept.lastIndexOf(u'-');
        if (code.size() > room && code[room] != u'-' && lastDash > 0) kept.truncate(lastDash);
        const QString candidate = kept.trimmed() + suffix;
        if (!taken(candidate)) return candidate;
    }
    return {};
}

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

QList<CsvRow> parseCsvRows(const QString& text) {
    QList<CsvRow> rows;
    const qsizetype size = text.size();
    const auto lineBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    qsizetype i = 0;
    int line = 1;
    while (i < size) {
        const qsizetype rowStart = i;
        CsvRow row;
        row.line = line;
        QString field;
        // quoted: within quotes; closed: a quoted field has ended, and only blanks may come
        // before the next comma.
        bool quoted = false, closed = false, fieldStarted = false, ended = false;
        int quoteLine = line;  // where the last quoted field began
        for (; i < size && !ended && row.problem.isEmpty(); ++i) {
            const QChar c = text[i];
            const bool crlf = c == u'\r' && i + 1 < size && text[i + 1] == u'\n';
            if (quoted) {
                if (c == u'"' && i + 1 < size && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else if (c == u'"') {
                    quoted = false;
                    closed = true;
                } else {
                    if (lineBreak(c) && !crlf) ++line;
                    field += c;
                }
            } else if (c == u',') {
                row.fields << field;
                field.clear();
                fieldStarted = true;
                closed = false;
            } else if (lineBreak(c)) {
                if (crlf) ++i;
                ++line;
                ended = true;
            } else if (closed) {
                // A field that ran over lines was most likely never meant to be closed there.
                if (c != u' ' && c != u'\t') {
                    row.problem =
                        quoteLine != line
                            ? QStringLiteral("a quote opened on this line is never closed")
                            : QStringLiteral("a quote inside a quoted field is not doubled");
                }
            } else if (c == u'"' && field.trimmed().isEmpty()) {
                field.clear();
                quoted = true;
                quoteLine = line;
                fieldStarted = true;
            } else {
                field += c;
                fieldStarted = true;
            }
        }
        if (quoted) row.problem = QStringLiteral("a quote opened on this line is never closed");
        if (!row.problem.isEmpty()) {
            // The reading goes on at the next line, as if the row had ended there.
            row.fields.clear();
            rows << row;
            qsizetype next = rowStart;
            while (next < size && !lineBreak(text[next])) ++next;
            if (next + 1 < size && text[next] == u'\r' && text[next + 1] == u'\n') ++next;
            i = next + 1;
            line = row.line + 1;
            continue;
        }
        if (fieldStarted || !field.isEmpty()) {
            row.fields << field;
            rows << row;
        }
    }
    return rows;
}

QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    for (const CsvRow& row : parseCsvRows(text)) {
        if (row.problem.isEmpty()) rows << row.fields;
    }
    return rows;
}

bool readLessonsCsv(const QString& path, QList<CsvLesson>* lessons, QString* error,
                    QList<CsvRow>* badRows) {
    lessons->clear();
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
    const QList<CsvRow> rows = parseCsvRows(text);
    if (rows.isEmpty()) return true;
    // The header names the columns; unknown names are left aside.
    int column[4] = {0, 1, 2, 3};
    const QStringList names{QStringLiteral("code"), QStringLiteral("description"),
                            QStringLiteral("video"), QStringLiteral("picture")};
    const QStringList& header = rows.first().fields;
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
    for (const CsvRow& row : rows) {
        if (!row.problem.isEmpty()) {
            if (badRows) *badRows << row;
            continue;
        }
        if (&row == &rows.first()) continue;
        const auto cell = [&row, &column](int n) {
            return column[n] >= 0 && column[n] < row.fields.size() ? row.fields[column[n]]
                                                                   : QString();
        };
        *lessons << CsvLesson{cell(0), cell(1), cell(2).trimmed(), cell(3)};
    }
    return true;
}

QList<ImportItem> planImport(const QStringList& paths, bool recursive, QStringList* problems) {
    QList<ImportItem> items;
    Folders folders;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            addFolder(QDir(info.absoluteFilePath()), QString(), recursive, folders, items,
                      problems);
        } else if (info.exists()) {
            // A link made for a name Qt cannot hold is shown as the path it stands for.
            const QString shown = shownPath(path);
            addFile(info, shown == path ? info.absolutePath() : QFileInfo(shown).absolutePath(),
                    shown, folders, items, problems);
        } else {
            *problems << fileError(path, QStringLiteral("no such file or folder"));
        }
    }
    return items;
}

}  // namespace stepview::tools
