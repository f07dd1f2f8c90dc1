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
// it is opened and closed at once. A line holds one field or two.
class ExportReader {
public:
    // Opens and reads the file; one that is not a regular file, or larger than any file of
    // the library can be, is refused with a message naming it.
    bool open(const QString& windowsPath, QString* error);
    // Reads the given text instead of a file, from its start.
    void openText(const QByteArray& text);
    // True when nothing is left to read.
    bool atEnd() const { return pos_ >= data_.size(); }
    // The next line (or what is left of it) without its CR LF; false at the end of the file.
    bool readLine(QString& line);
    // The next field, from its opening double quote to its closing one, commas, blanks and
    // double quotes inside kept. As double quotes are not escaped, the closing quote is
    // found by the line: the first field of a line ends at the first double quote that is
    // followed by a comma and the next field's opening quote ("," as the writer separates
    // them); a line's last field ends at the last double quote of its line. So a double
    // quote in a description never moves the fields or records after it. The comma after a
    // field, or the CR LF that ends a line, is consumed with it, so reading the last field of
    // the last line reaches the end, and a field never reaches past the end of its line. An
    // unquoted field runs to the next comma (the second field: to the line end), its outer
    // blanks dropped. False at the end of the file.
    bool readField(QString& field);

private:
    // Where the line through position at ends: its CR or LF, or the end of the data.
    qsizetype lineEndFrom(qsizetype at) const;
    // The closing quote of a field whose text starts at from, or lineEnd when it has none.
    qsizetype closingQuote(qsizetype from, qsizetype lineEnd, bool lastField) const;
    // Consumes the CR LF (or a lone CR or LF) at the position.
    void skipLineEnd();

    QByteArray data_;
    qsizetype pos_ = 0;
    // True after the first field of a line was read, up to its line end.
    bool midLine_ = false;
};

}  // namespace stepview::store
