#include "store/lesson_record.h"

#include <algorithm>

namespace stepview::store {

// The files hold one byte per character in the Windows ANSI code page. Latin-1 is used for
// both directions: it maps every byte to one character and back unchanged, so records that
// are only read and written back keep their bytes; it differs from code page 1252 only in
// the printable characters 0x80 to 0x9F. A character outside Latin-1 is stored as "?".

FieldSpan spanOf(Field field) {
    switch (field) {
        case Field::Code:
            return {0, 12};
        case Field::Mark:
            return {12, 1};
        case Field::ValueA:
            return {13, 4};
        case Field::ValueB:
            return {17, 4};
        case Field::Description:
            return {21, 80};
    }
    return {0, 0};
}

LessonRecord::LessonRecord() : bytes_(kSize, ' ') {
    setField(Field::Code, QString::fromLatin1(kEmptyCode));
}

LessonRecord LessonRecord::fromBytes(const QByteArray& bytes) {
    LessonRecord record;
    const QByteArray taken = bytes.left(kSize);
    // Zero bytes are what a file system or an older writer leaves where no record was ever
    // written: such a record is no lesson.
    if (std::all_of(taken.begin(), taken.end(), [](char c) { return c == '\0'; })) return record;
    record.bytes_ = taken;
    if (record.bytes_.size() < kSize) record.bytes_.append(kSize - record.bytes_.size(), ' ');
    return record;
}

void appendRecordsUpTo(QByteArray& content, qint64 recordCount) {
    const qint64 end = recordCount * LessonRecord::kSize;
    if (content.size() >= end) return;
    // A record cut off by the end keeps what it holds and is completed as it reads.
    const qint64 cut = content.size() % LessonRecord::kSize;
    if (cut != 0) {
        const qint64 start = content.size() - cut;
        content.replace(start, cut, LessonRecord::fromBytes(content.mid(start)).bytes());
    }
    const QByteArray empty = LessonRecord().bytes();
    content.reserve(end);
    while (content.size() < end) content += empty;
}

QString LessonRecord::field(Field field) const {
    const FieldSpan span = spanOf(field);
    return QString::fromLatin1(bytes_.constData() + span.offset, span.width);
}

void LessonRecord::setField(Field field, const QString& text) {
    const FieldSpan span = spanOf(field);
    QByteArray stored = text.left(span.width).toLatin1();
    stored.append(span.width - stored.size(), ' ');
    bytes_.replace(span.offset, span.width, stored);
}

double LessonRecord::numericValue(Field field) const {
    return leadingNumber(this->field(field));
}

double leadingNumber(const QString& text) {
    // Blanks count nowhere, not even between digits; what is left must start with an
    // optional sign and digits, optionally followed by a decimal point and more digits, and
    // an exponent: "E" or "D" (either case), an optional sign and digits.
    QString number;
    bool seenDigit = false;
    bool seenPoint = false;
    qsizetype exponentAt = -1;  // where the exponent's letter stands in number
    bool exponentDigit = false;
    for (const QChar c : text) {
        if (c == u' ') continue;
        const bool afterExponent = exponentAt >= 0 && number.size() == exponentAt + 1;
        if ((c == u'+' || c == u'-') && (number.isEmpty() || afterExponent)) {
            number += c;
        } else if (c >= u'0' && c <= u'9') {
            number += c;
            (exponentAt >= 0 ? exponentDigit : seenDigit) = true;
        } else if (c == u'.' && !seenPoint && exponentAt < 0) {
            number += c;
            seenPoint = true;
        } else if (QStringView(u"EeDd").contains(c) && seenDigit && exponentAt < 0) {
            exponentAt = number.size();
            number += u'e';
        } else {
            break;
        }
    }
    if (!seenDigit) return 0.0;
    // An exponent letter without digits after it is not part of the number.
    if (exponentAt >= 0 && !exponentDigit) number.truncate(exponentAt);
    if (number.endsWith(u'.')) number.chop(1);
    // The text is a well-formed number, so a failed conversion means one out of range: it
    // gives infinity for one too large and 0 for one too small.
    bool ok = false;
    return number.toDouble(&ok);
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ') ++start;
    while (end > start && text[end - 1] == u' ') --end;
    return text.mid(start, end - start);
}

bool isEmptySlotCode(const QString& code) {
    return trimBlanks(code).startsWith(u'1');
}

QString listIndexText(int listIndex) {
    return QString::number(listIndex);
}

}  // namespace stepview::store
