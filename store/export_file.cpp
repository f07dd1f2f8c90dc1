/*
 * Writes and reads the export file format, each field a quoted byte string and each line ended by
 * CR LF. ExportWriter gets a field's stored form by letting a LessonRecord pad or cut it, and
 * writes unbuffered so that a failed write reports its reason on the call that made it.
 * ExportReader takes the whole file, or given text, into data_ up front. It then walks the data
 * with pos_ and midLine_, by whole lines or by fields. Each failing step returns false with a
 * one-line message naming the file.
 */
#include "store/export_file.h"

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/lesson_record.h"

namespace stepview::store {

namespace {

const QByteArray kLineEnd("\r\n");

// A field's text as stored in a record: cut or padded with blanks to the field's width.
QByteArray padded(const QString& text, Field field) {
    // The text goes through a LessonRecord so the record's own cut and pad rules apply, and only
    // the field's span is sliced out; for a Code of "A-1" and the header's width of 12, that gives
    // "A-1" followed by 9 blanks.
    LessonRecord record;
    record.setField(field, text);
    const FieldSpan span = spanOf(field);
    return record.bytes().mid(span.offset, span.width);
}

QByteArray quoted(const QByteArray& text) {
    return '"' + text + '"';
}

}  // namespace

bool ExportWriter::create(const QString& windowsPath, QString* error) {
    // Closing first lets one writer create a file again; any earlier file is closed before the
    // name changes.
    file_.close();
    file_.setFileName(pathForWriting(windowsPath));
    // Unbuffered: a write that fails reports the system's reason at once.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return fail(error, fileError(file_.fileName(), QStringLiteral("cannot create: ") +
                                                           plainReason(file_.errorString())));
    }
    return true;
}

bool ExportWriter::writePairLine(const QString& code, const QString& description, QString* error) {
    return put(quoted(padded(code, Field::Code)) + ',' +
                   quoted(padded(description, Field::Description)) + kLineEnd,
               error);
}

bool ExportWriter::writeCodeLine(const QString& code, QString* error) {
    return put(quoted(padded(code, Field::Code)) + kLineEnd, error);
}

bool ExportWriter::writeLine(const QString& line, QString* error) {
    // One byte per character, as readLine decodes with fromLatin1, so a line read back whole is
    // written again byte for byte.
    return put(line.toLatin1() + kLineEnd, error);
}

bool ExportWriter::close(QString* error) {
    // A writer never opened, or already closed, closes with success.
    if (!file_.isOpen()) return true;
    const bool flushed = file_.flush();
    // The reason is taken before close, while the file still reports the failed flush.
    const QString reason = plainReason(file_.errorString());
    file_.close();
    if (!flushed)
        return fail(error, fileError(file_.fileName(), QStringLiteral("cannot write: ") + reason));
    return true;
}

bool ExportWriter::put(const QByteArray& bytes, QString* error) {
    // Reached when create failed or close already ran.
    if (!file_.isOpen())
        return fail(error, fileError(file_.fileName(), QStringLiteral("not open")));
    if (!writeWhole(file_, bytes)) {
        return fail(error, fileError(file_.fileName(), QStringLiteral("cannot write: ") +
                                                           plainReason(file_.errorString())));
    }
    return true;
}

bool ExportReader::open(const QString& windowsPath, QString* error) {
    // State is reset first, so a failed open leaves an empty reader whose atEnd() is true.
    data_.clear();
    pos_ = 0;
    midLine_ = false;
    QFile file(platform::findPath(windowsPath));
    // The regular-file and size check runs before opening, so a FIFO or a device is never opened.
    if (!checkLibraryFile(file.fileName(), error)) return false;
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot open: ") + file.errorString()));
    }
    // The size was checked; a file growing meanwhile is read no further.
    data_ = file.read(qMin(file.size(), kMaxLibraryFileBytes));
    if (file.error() != QFileDevice::NoError) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot read: ") + file.errorString()));
    }
    return true;
}

void ExportReader::openText(const QByteArray& text) {
    data_ = text;
    pos_ = 0;
    midLine_ = false;
}

qsizetype ExportReader::lineEndFrom(qsizetype at) const {
    while (at < data_.size() && data_[at] != '\r' && data_[at] != '\n') ++at;
    return at;
}

bool ExportReader::readLine(QString& line) {
    if (atEnd()) return false;
    const qsizetype end = lineEndFrom(pos_);
    line = QString::fromLatin1(data_.constData() + pos_, end - pos_);
    pos_ = end;
    skipLineEnd();
    return true;
}

void ExportReader::skipLineEnd() {
    // CR LF, a lone CR and a lone LF each end one line; with "\r\r" only the first CR is consumed,
    // so the next readLine returns an empty line.
    if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    midLine_ = false;
}

qsizetype ExportReader::closingQuote(qsizetype from, qsizetype lineEnd, bool lastField) const {
    if (!lastField) {
        // The first field ends where a quote is followed by a comma and the opening quote of
        // the next field, as the writer separates them.
        for (qsizetype at = from; at + 2 < lineEnd; ++at) {
            // For the line "A-1","x" with from at 1, the scan stops at 4, the quote before ",".
            if (data_[at] == '"' && data_[at + 1] == ',' && data_[at + 2] == '"') return at;
        }
    }
    // Otherwise the field runs to the last quote of its line, or to the line end.
    for (qsizetype at = lineEnd - 1; at >= from; --at) {
        if (data_[at] == '"') return at;
    }
    return lineEnd;
}

bool ExportReader::readField(QString& field) {
    if (atEnd()) return false;
    const qsizetype lineEnd = lineEndFrom(pos_);
    // midLine_ tells whether this is the line's second field, which is read to the line end.
    const bool lastField = midLine_;
    while (pos_ < lineEnd && data_[pos_] == ' ') ++pos_;
    if (pos_ < lineEnd && data_[pos_] == '"') {
        const qsizetype open = pos_;
        const qsizetype close = closingQuote(open + 1, lineEnd, lastField);
        field = QString::fromLatin1(data_.constData() + open + 1, close - open - 1);
        // When no closing quote was found, close is lineEnd and pos_ stays there.
        pos_ = qMin(close + 1, lineEnd);
        // Anything between the closing quote and the separator is not part of the field.
    } else {
        const qsizetype start = pos_;
        if (!lastField) {
            while (pos_ < lineEnd && data_[pos_] != ',') ++pos_;
        } else {
            pos_ = lineEnd;
        }
        field = trimBlanks(QString::fromLatin1(data_.constData() + start, pos_ - start));
    }
    // After the second field pos_ always reaches the line end, so a line holds at most two fields,
    // and a third comma stays inside the second.
    if (!lastField) {
        while (pos_ < lineEnd && data_[pos_] != ',') ++pos_;
    } else {
        pos_ = lineEnd;
    }
    // A comma means a second field follows on this line; otherwise the line end is consumed and
    // the next call starts a new line.
    if (pos_ < lineEnd) {
        ++pos_;  // the comma
        midLine_ = true;
    } else {
        skipLineEnd();
    }
    return true;
}

}  // namespace stepview::store
