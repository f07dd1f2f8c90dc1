#include "store/export_file.h"

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/host_path.h"
#include "store/lesson_record.h"

namespace stepview::store {

namespace {

const QByteArray kLineEnd("\r\n");

// A field's text as stored in a record: cut or padded with blanks to the field's width.
QByteArray padded(const QString& text, Field field) {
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
    file_.close();
    file_.setFileName(pathForWriting(windowsPath));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(error, fileError(file_.fileName(),
                                     QStringLiteral("cannot create: ") + file_.errorString()));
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
    return put(line.toLatin1() + kLineEnd, error);
}

bool ExportWriter::close(QString* error) {
    if (!file_.isOpen()) return true;
    const bool flushed = file_.flush();
    const QString reason = file_.errorString();
    file_.close();
    if (!flushed)
        return fail(error, fileError(file_.fileName(), QStringLiteral("cannot write: ") + reason));
    return true;
}

bool ExportWriter::put(const QByteArray& bytes, QString* error) {
    if (!file_.isOpen())
        return fail(error, fileError(file_.fileName(), QStringLiteral("not open")));
    if (file_.write(bytes) != bytes.size()) {
        return fail(error, fileError(file_.fileName(),
                                     QStringLiteral("cannot write: ") + file_.errorString()));
    }
    return true;
}

bool ExportReader::open(const QString& windowsPath, QString* error) {
    data_.clear();
    pos_ = 0;
    QFile file(platform::findPath(windowsPath));
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot open: ") + file.errorString()));
    }
    data_ = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot read: ") + file.errorString()));
    }
    return true;
}

bool ExportReader::readLine(QString& line) {
    if (atEnd()) return false;
    qsizetype end = data_.indexOf('\n', pos_);
    const qsizetype next = end < 0 ? data_.size() : end + 1;
    if (end < 0) end = data_.size();
    if (end > pos_ && data_[end - 1] == '\r') --end;
    line = QString::fromLatin1(data_.constData() + pos_, end - pos_);
    pos_ = next;
    return true;
}

bool ExportReader::readField(QString& field) {
    if (atEnd()) return false;
    const auto isLineEnd = [this](qsizetype at) {
        return at < data_.size() && (data_[at] == '\r' || data_[at] == '\n');
    };
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    const qsizetype start = pos_;
    if (pos_ < data_.size() && data_[pos_] == '"') {
        ++pos_;
        while (pos_ < data_.size() && data_[pos_] != '"' && !isLineEnd(pos_)) ++pos_;
        field = QString::fromLatin1(data_.constData() + start + 1, pos_ - start - 1);
        if (pos_ < data_.size() && data_[pos_] == '"') ++pos_;
        // Anything between the closing quote and the separator is not part of the field.
        while (pos_ < data_.size() && data_[pos_] != ',' && !isLineEnd(pos_)) ++pos_;
    } else {
        while (pos_ < data_.size() && data_[pos_] != ',' && !isLineEnd(pos_)) ++pos_;
        field = QString::fromLatin1(data_.constData() + start, pos_ - start).trimmed();
    }
    if (pos_ < data_.size() && data_[pos_] == ',') {
        ++pos_;
    } else if (isLineEnd(pos_)) {
        if (data_[pos_] == '\r') ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
    return true;
}

}  // namespace stepview::store
