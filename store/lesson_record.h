#pragma once

#include <QByteArray>
#include <QString>

// The 101-byte record of the index wd.ddt and of its working copy wc.ddt: five fixed-width
// text fields, one byte per character (read and written as Latin-1), left-aligned and padded
// with blanks.
namespace stepview::store {

enum class Field { Code, Mark, ValueA, ValueB, Description };

struct FieldSpan {
    int offset;
    int width;
};
FieldSpan spanOf(Field field);

// "1" followed by 11 blanks: the Code of an empty slot.
inline constexpr char kEmptyCode[] = "1           ";

// The text without its leading and trailing blanks (0x20). Tabs, line ends and other white
// space are characters of the text: the fields are padded with blanks only.
QString trimBlanks(const QString& text);

class LessonRecord {
public:
    static constexpr int kSize = 101;

    // An empty slot: EmptyCode, all other fields blank.
    LessonRecord();
    // The record the bytes of a file hold: the first kSize bytes; a shorter array (a record
    // cut off by the end of its file) is padded with blanks, as a field would be. Bytes that
    // are all zero (a gap that no record was ever written into) read as an empty slot.
    static LessonRecord fromBytes(const QByteArray& bytes);
    const QByteArray& bytes() const { return bytes_; }

    // All of the field's characters, padding included.
    QString field(Field field) const;
    // Stores text left-aligned: a shorter text is padded with blanks, a longer one cut.
    void setField(Field field, const QString& text);

    QString code() const { return field(Field::Code); }
    // The code without its leading and trailing blanks; other characters stay.
    QString trimmedCode() const { return trimBlanks(code()); }
    QString description() const { return field(Field::Description); }
    // The number at the start of a numeric field (ValueA, ValueB); 0 when there is none.
    double numericValue(Field field) const;

    friend bool operator==(const LessonRecord&, const LessonRecord&) = default;

private:
    QByteArray bytes_;
};

// Grows the content of a record file to recordCount records: a record cut off at its end is
// completed as fromBytes() reads it, and every record after it is an empty slot. Content
// that is long enough stays as it is.
void appendRecordsUpTo(QByteArray& content, qint64 recordCount);

// The one rule for an empty slot, used by every reader of the lesson slots (the viewer's list
// and table, the sort, the deletion and the tool): a slot is empty when its Code, leading blanks
// not counted, begins with "1". EmptyCode is one such code; lesson codes never begin with "1".
bool isEmptySlotCode(const QString& code);
inline bool isEmptySlot(const LessonRecord& record) {
    return isEmptySlotCode(record.code());
}

// The number at the start of a text, read as the record's numeric fields are: blanks are
// ignored, reading stops at the first character that cannot belong to the number, and a
// text that does not begin with a number reads as 0. " 1  " and "1.0 " read 1; "10" reads 10.
// A number too large for a double reads as infinity of its sign, as the C library's strtod
// reads it; one too small reads as 0.
double leadingNumber(const QString& text);

// A list index as ValueB of the settings record holds it: decimal, a minus sign when
// negative, no leading blank ("-1", "0", "12", "998"); setField pads it to 4.
QString listIndexText(int listIndex);

}  // namespace stepview::store
