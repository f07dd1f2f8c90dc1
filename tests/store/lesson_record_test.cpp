/*
 * Checks the fixed 101-byte lesson record: where each field lies, how text is padded or cut to its
 * width, how raw bytes, zero bytes and short files are read, and how numbers and codes are taken
 * from fields. Each test builds records through setField or fromBytes and compares the stored
 * bytes or read-back fields with literal expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "store/lesson_record.h"

using namespace stepview::store;

namespace {

// A default record is an empty slot: code "1" and blanks everywhere else, so code() keeps its
// twelve-character width while trimmedCode() drops the padding.
TEST(LessonRecordTest, NewRecordIsAnEmptySlot) {
    const LessonRecord record;
    ASSERT_EQ(record.bytes().size(), 101);
    EXPECT_EQ(record.bytes(), QByteArray("1") + QByteArray(100, ' '));
    EXPECT_EQ(record.code(), QStringLiteral("1           "));
    EXPECT_EQ(record.trimmedCode(), QStringLiteral("1"));
}

// Widths add up to the record size: Code 12, Mark 1, ValueA 4, ValueB 4, Description 80, at
// offsets 0, 12, 13, 17 and 21 in that order.
TEST(LessonRecordTest, FieldsLieAtTheirOffsets) {
    LessonRecord record;
    record.setField(Field::Code, QStringLiteral("CCCCCCCCCCCC"));
    record.setField(Field::Mark, QStringLiteral("M"));
    record.setField(Field::ValueA, QStringLiteral("AAAA"));
    record.setField(Field::ValueB, QStringLiteral("BBBB"));
    record.setField(Field::Description, QString(80, u'D'));
    EXPECT_EQ(record.bytes(), QByteArray(12, 'C') + "M" + "AAAA" + "BBBB" + QByteArray(80, 'D'));
}

struct StoreCase {
    Field field;
    QString text;
    QString stored;
};

// Text shorter than its field is padded with blanks on the right; longer text is cut to the
// field's width, for example fifteen letters in Code keep only the first twelve.
TEST(LessonRecordTest, StorePadsWithBlanksOrCutsAtTheWidth) {
    const QString ninety = QStringLiteral("0123456789").repeated(9);
    const StoreCase cases[] = {
        {Field::Code, QStringLiteral("A-0"), QStringLiteral("A-0         ")},
        {Field::Code, QStringLiteral("ABCDEFGHIJKLMNO"), QStringLiteral("ABCDEFGHIJKL")},
        {Field::Code, QString(), QString(12, u' ')},
        {Field::Description, ninety, ninety.left(80)},
        {Field::Description, QStringLiteral("Basic step"),
         QStringLiteral("Basic step") + QString(70, u' ')},
        {Field::ValueB, QStringLiteral("0"), QStringLiteral("0   ")},
        {Field::Mark, QStringLiteral("xy"), QStringLiteral("x")},
    };
    for (const StoreCase& c : cases) {
        LessonRecord record;
        // A copy taken before the write, so the loop below can show that setField touches only its
        // own field's bytes.
        const LessonRecord before = record;
        record.setField(c.field, c.text);
        EXPECT_EQ(record.field(c.field), c.stored) << c.text.toStdString();
        EXPECT_EQ(record.bytes().size(), 101);
        // The other fields stay as they were.
        for (Field other :
             {Field::Code, Field::Mark, Field::ValueA, Field::ValueB, Field::Description}) {
            if (other != c.field) {
                EXPECT_EQ(record.field(other), before.field(other));
            }
        }
    }
}

// fromBytes keeps the first 101 bytes and ignores any tail; shorter input is padded with blanks,
// so "A-1" becomes those three bytes and 98 blanks.
TEST(LessonRecordTest, FromBytesTakesExactly101Bytes) {
    const QByteArray full = QByteArray("A-1         ") + QByteArray(89, 'x');
    EXPECT_EQ(LessonRecord::fromBytes(full).bytes(), full);
    EXPECT_EQ(LessonRecord::fromBytes(full + "tail").bytes(), full);
    EXPECT_EQ(LessonRecord::fromBytes("A-1").bytes(), QByteArray("A-1") + QByteArray(98, ' '));
}

// Only a record whose first 101 bytes are all zero, or a shorter run of zeros alone, reads as the
// empty slot; a single nonzero byte, or blanks after a zero code, keep it distinct.
TEST(LessonRecordTest, ZeroBytesReadAsAnEmptySlot) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool empty;
    } cases[] = {
        {"whole record", QByteArray(101, '\0'), true},
        {"cut off", QByteArray(40, '\0'), true},
        {"followed by the next record", QByteArray(101, '\0') + "A-0", true},
        {"one byte set", QByteArray(100, '\0') + 'x', false},
        {"zero code, blank rest", QByteArray(12, '\0') + QByteArray(89, ' '), false},
    };
    for (const auto& c : cases) {
        const LessonRecord record = LessonRecord::fromBytes(c.bytes);
        // Comparing with LessonRecord() checks the whole record, not just its code.
        EXPECT_EQ(record == LessonRecord(), c.empty) << c.name;
        EXPECT_EQ(record.bytes().size(), 101) << c.name;
    }
}

// appendRecordsUpTo grows the content to records × 101 bytes and never shrinks it.
TEST(LessonRecordTest, GrowingRecordsFillsEmptySlots) {
    const QByteArray a0 = LessonRecord::fromBytes("A-0").bytes();
    const QByteArray empty = LessonRecord().bytes();
    const struct {
        const char* name;
        QByteArray content;
        qint64 records;
        QByteArray grown;
    } cases[] = {
        {"nothing", QByteArray(), 2, empty + empty},
        {"whole records", a0, 3, a0 + empty + empty},
        {"cut-off record completed with blanks", a0.left(50), 2,
         a0.left(50) + QByteArray(51, ' ') + empty},
        {"cut-off zero bytes", QByteArray(30, '\0'), 2, empty + empty},
        {"long enough", a0 + "xyz", 1, a0 + "xyz"},
    };
    // For example, 50 bytes of A-0 with a target of 2 get 51 blanks to close the first record and
    // then one empty slot: 50 + 51 + 101 = 202 bytes.
    for (const auto& c : cases) {
        QByteArray content = c.content;
        appendRecordsUpTo(content, c.records);
        EXPECT_EQ(content, c.grown) << c.name;
    }
}

// Each character is stored as one Latin-1 byte; one outside Latin-1 is stored as '?'. The 13
// characters fill offsets 21 to 33, and the remaining 67 description bytes stay blanks.
TEST(LessonRecordTest, OneBytePerCharacterInLatin1) {
    LessonRecord record;
    record.setField(Field::Description, QStringLiteral("Paso b\u00e1sico \u20ac"));
    const QByteArray stored = record.bytes().mid(21, 13);
    EXPECT_EQ(stored, QByteArray("Paso b\xe1sico ?"));
    EXPECT_EQ(record.description().left(11), QStringLiteral("Paso b\u00e1sico"));
    EXPECT_EQ(record.description().mid(13), QString(67, u' '));
}

// leadingNumber reads as much of a number as it can from the start of the text and yields 0 when
// none begins there; blanks are skipped even between digits, so "1 0" reads as 10.
TEST(LessonRecordTest, LeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1   ", 1},
        {" 1  ", 1},
        {"1.0 ", 1},
        {"    ", 0},
        {"", 0},
        {"10", 10},
        {"2", 2},
        {"0   ", 0},
        {"-1  ", -1},
        {"+2", 2},
        {"998 ", 998},
        {"3.5", 3.5},
        {"1x", 1},
        {"x1", 0},
        {"-", 0},
        {".", 0},
        {"1 0", 10},
        {"1-2", 1},
        {"1..2", 1},
        {".5", 0.5},
        // Exponents, as the platform's number reading takes them.
        {"1E1", 10},
        {"1e1", 10},
        {"1D2", 100},
        {"2E-1", 0.2},
        {"1E+1", 10},
        {"1.5E1", 15},
        {"1E", 1},
        {"1E-", 1},
        {"1Ex", 1},
        {"E1", 0},
        {"1E1E1", 10},
        {"1 E 1", 10},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value)
            << '"' << c.text << '"';
    }
}

// Values too large or too small follow strtod: an overflow reads as ±HUGE_VAL and an underflow as
// 0.
TEST(LessonRecordTest, NumbersOutOfRangeReadAsTheCLibraryReadsThem) {
    const QString nines(400, u'9');
    EXPECT_EQ(leadingNumber(nines), HUGE_VAL);
    EXPECT_EQ(leadingNumber(QStringLiteral(" -") + nines + QStringLiteral(".5x")), -HUGE_VAL);
    EXPECT_EQ(leadingNumber(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0.0);
    EXPECT_EQ(leadingNumber(QString(300, u'9')),
              std::strtod(QByteArray(300, '9').constData(), nullptr));
}

// Only the space character is trimmed; tabs, no-break spaces, line ends and blanks inside the code
// are kept.
TEST(LessonRecordTest, CodesAreTrimmedOfBlanksOnly) {
    const struct {
        const char* code;
        const char* trimmed;
    } cases[] = {
        {"  B-12", "B-12"},
        {"\tB-12", "\tB-12"},
        {"\xa0"
         "A-0\xa0",
         "\xa0"
         "A-0\xa0"},
        {"A-0\r\n", "A-0\r\n"},
        {"A-0\x85", "A-0\x85"},
        {"A 0", "A 0"},
        {"            ", ""},
    };
    for (const auto& c : cases) {
        LessonRecord record;
        record.setField(Field::Code, QString::fromLatin1(c.code));
        EXPECT_EQ(record.trimmedCode(), QString::fromLatin1(c.trimmed)) << c.code;
    }
}

// numericValue applies the leading-number reading to the chosen field, so a leading blank in " 1"
// is skipped.
TEST(LessonRecordTest, NumericValueReadsTheField) {
    LessonRecord record;
    record.setField(Field::ValueA, QStringLiteral(" 1"));
    record.setField(Field::ValueB, QStringLiteral("12"));
    EXPECT_EQ(record.numericValue(Field::ValueA), 1.0);
    EXPECT_EQ(record.numericValue(Field::ValueB), 12.0);
}

// listIndexText gives plain decimal text, which the four-character ValueB field stores
// left-aligned: 12 becomes "12" followed by two blanks.
TEST(LessonRecordTest, ListIndexTextAsStoredInValueB) {
    const struct {
        int index;
        const char* text;
        const char* field;
    } cases[] = {{-1, "-1", "-1  "}, {0, "0", "0   "}, {12, "12", "12  "}, {998, "998", "998 "}};
    for (const auto& c : cases) {
        EXPECT_EQ(listIndexText(c.index), QLatin1String(c.text));
        LessonRecord record;
        record.setField(Field::ValueB, listIndexText(c.index));
        EXPECT_EQ(record.field(Field::ValueB), QLatin1String(c.field));
    }
}

}  // namespace
