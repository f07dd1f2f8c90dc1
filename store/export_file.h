#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The export file we.ddt: text lines in one byte per character, each ended by CR LF.
// A pair line holds a quoted Code and a quoted Description separated by a comma; a code
// line holds a quoted Code alone. Fields are written as they are, padding included; a
// double quote inside a field is not escaped.
namespace stepview::store {

// Writes we.ddt (or any file of its format) from the start.
class ExportWriter {
public:
    ExportWriter() = default;
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;
    ~ExportWriter() { file_.close(); }

    // Creates the file, or empties an existing one.
    bool create(const QString& windowsPath, QString* error);
    // "code","description" CR LF: 99 bytes, as both fields are first padded or cut to
    // their widths (12 and 80).
    bool writePairLine(const QString& code, const QString& description, QString* error);
    // "code" CR LF: 16 bytes.
    bool writeCodeLine(const QString& code, QString* error);
    // The text as it is, followed by CR LF (a line read back whole and written again).
    bool writeLine(const QString& line, QString* error);
    // Writes what is still buffered and closes; false when that fails.
    bool close(QString* error);

private:
    bool put(const QByteArray& bytes, QString* error);
    QFile file_;
};

// Reads we.ddt back, by whole lines or by quoted fields; the file is read into memory when
// it is opened and closed at once.
class ExportReader {
public:
    bool open(const QString& windowsPath, QString* error);
    // True when nothing is left to read.
    bool atEnd() const { return pos_ >= data_.size(); }
    // The next line without its CR LF; false at the end of the file.
    bool readLine(QString& line);
    // The next field: from its opening double quote to the next double quote, commas and
    // blanks inside kept. The comma after a field, or the CR LF that ends a record, is
    // consumed with it, so reading the last field of the last line reaches the end. A field
    // never reaches past the end of its line: a stray double quote cuts that field short
    // without moving any other record. An unquoted field runs to the next comma or line end,
    // its outer blanks dropped. False at the end of the file.
    bool readField(QString& field);

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

}  // namespace stepview::store
