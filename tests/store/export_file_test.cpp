/*
 * Checks the fixed-width export file. ExportWriter creates or empties the file and writes quoted,
 * blank-padded records that end in CR LF. ExportReader opens the file and hands back single fields
 * or whole lines. Each test creates the file, writes, closes and only then reads, either the raw
 * bytes through the fixture or through an ExportReader. The tests cover lengths, commas and quotes
 * inside fields, the end of the file, non-regular files, a write limit and missing paths, and they
 * expect each error to name the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/export_file.h"
#include "store/library_paths.h"
#include "tests/store/file_faults.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class ExportFileTest : public TempDrive {
protected:
    // Reads the raw bytes at the drive path that these tests expect kExportPath to name.
    QByteArray exported() const { return readFile(QStringLiteral("cvglim/wd/we.ddt")); }
};

TEST_F(ExportFileTest, PairLineIs99BytesWhateverTheLengths) {
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("A-0"), QStringLiteral("Home"), nullptr));
    ASSERT_TRUE(writer.writePairLine(QString(20, u'C'), QString(90, u'D'), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    const QByteArray bytes = exported();
    // A pair line is 1 quote + 12 code + 3 for the quote-comma-quote separator + 80 description +
    // 1 quote + CR LF = 99 bytes, so two lines make 198 bytes whatever the input lengths.
    ASSERT_EQ(bytes.size(), 2 * 99);
    // Short values are padded with blanks: A-0 is filled to 12, and Home (4 characters) takes 76
    // blanks to reach 80.
    EXPECT_EQ(bytes.left(99), "\"A-0         \",\"Home" + QByteArray(76, ' ') + "\"\r\n");
    // Long values are cut, not wrapped: the 20 C's keep 12 and the 90 D's keep 80, so the line
    // stays at 99 bytes.
    EXPECT_EQ(bytes.mid(99), '"' + QByteArray(12, 'C') + "\",\"" + QByteArray(80, 'D') + "\"\r\n");
}

TEST_F(ExportFileTest, CodeLineIs16Bytes) {
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writeCodeLine(QStringLiteral("B-12"), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    // A code line is 1 + 12 + 1 + 2 = 16 bytes: the padded code in quotes, then CR LF.
    EXPECT_EQ(exported(), QByteArray("\"B-12        \"\r\n"));
}

TEST_F(ExportFileTest, CreateEmptiesAnExistingFile) {
    // 500 old bytes, far more than what is written next, so any tail left after the new line would
    // show.
    writeFile(QStringLiteral("cvglim/wd/we.ddt"), QByteArray(500, 'x'));
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    // writeLine writes the text as given, with no padding, and adds CR LF.
    ASSERT_TRUE(writer.writeLine(QStringLiteral("\"sorted\""), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    EXPECT_EQ(exported(), QByteArray("\"sorted\"\r\n"));
}

TEST_F(ExportFileTest, FieldsComeBackWithCommasAndBlanks) {
    // Commas, a double blank and a non-ASCII letter must all survive inside the description field.
    const QString description = QStringLiteral("Turn, then \u00e1 cross-body lead,  slow");
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("A-0"), description, nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("B,1"), QString(), nullptr));
    ASSERT_TRUE(writer.close(nullptr));

    ExportReader reader;
    ASSERT_TRUE(reader.open(kExportPath, nullptr));
    QString code, text;
    ASSERT_TRUE(reader.readField(code));
    ASSERT_TRUE(reader.readField(text));
    // A field comes back without its quotes but with its padding; trimming is left to the caller.
    EXPECT_EQ(code, QStringLiteral("A-0         "));
    EXPECT_EQ(text, description.leftJustified(80));
    EXPECT_FALSE(reader.atEnd());
    ASSERT_TRUE(reader.readField(code));
    ASSERT_TRUE(reader.readField(text));
    // The comma in B,1 stays inside the code, since the comma in "B,1" is not the
    // quote-comma-quote separator.
    EXPECT_EQ(code, QStringLiteral("B,1         "));
    // An empty description comes back as 80 blanks, not as an empty string.
    EXPECT_EQ(text, QString(80, u' '));
    // The last field of the last line leaves the reader at the end.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readField(text));
}

TEST_F(ExportFileTest, LinesComeBackWholeWithoutLineEnds) {
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("A-0"), QStringLiteral("a, b"), nullptr));
    ASSERT_TRUE(writer.writeCodeLine(QStringLiteral("C-3"), nullptr));
    ASSERT_TRUE(writer.close(nullptr));

    ExportReader reader;
    ASSERT_TRUE(reader.open(kExportPath, nullptr));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    // readLine keeps the quotes and the separator and drops CR LF; the comma in "a, b" does not
    // end the line.
    EXPECT_EQ(line, "\"A-0         \",\"" + QStringLiteral("a, b").leftJustified(80) + '"');
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QStringLiteral("\"C-3         \""));
    EXPECT_TRUE(reader.atEnd());
    // Past the last line readLine fails instead of giving an empty line.
    EXPECT_FALSE(reader.readLine(line));
}

TEST_F(ExportFileTest, DoubleQuotesInFieldsDoNotShiftTheOtherRecords) {
    // Twelve blanks: an empty string left-aligned in a width of 12.
    const QString pad12 = QStringLiteral("%1").arg(QString(), -12);
    const struct {
        const char* code;
        const char* description;
        // What comes back; null: the field as written, padding included.
        const char* codeRead;
        const char* descriptionRead;
    } cases[] = {
        {"A\"1", "say \"hi", nullptr, nullptr},
        {"B-2", "abc\", def", nullptr, nullptr},
        {"C-3", "\",\"", nullptr, nullptr},
        {"D-4", "x\",\"y, \"z\"", nullptr, nullptr},
        {"E-5", "\"", nullptr, nullptr},
        {"F\",", "comma after a quote in the code", nullptr, nullptr},
        // A code holding a whole separator cannot come back whole; the line is still read
        // as one record.
        {"G\",\"H", "split", "G", "H       \",\"split"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const QString code = QString::fromLatin1(c.code);
        const QString description = QString::fromLatin1(c.description);
        ExportWriter writer;
        ASSERT_TRUE(writer.create(kExportPath, nullptr));
        ASSERT_TRUE(writer.writePairLine(code, description, nullptr));
        ASSERT_TRUE(writer.writePairLine(QStringLiteral("Z-9"), QStringLiteral("after"), nullptr));
        ASSERT_TRUE(writer.close(nullptr));
        // Written as they are, not escaped.
        EXPECT_TRUE(exported().startsWith('"' + code.toLatin1()));

        ExportReader reader;
        ASSERT_TRUE(reader.open(kExportPath, nullptr));
        QString codeRead, descriptionRead;
        ASSERT_TRUE(reader.readField(codeRead));
        ASSERT_TRUE(reader.readField(descriptionRead));
        if (c.codeRead) {
            EXPECT_EQ(codeRead, QString::fromLatin1(c.codeRead));
            // G","H is padded with seven blanks. The reader splits at the first quote-comma-quote,
            // so the code comes back as G. The rest of the field, H and its blanks, then the real
            // separator and split, becomes the description, which is compared trimmed.
            EXPECT_EQ(descriptionRead.trimmed(), QString::fromLatin1(c.descriptionRead));
        } else {
            EXPECT_EQ(codeRead, code.leftJustified(12));
            EXPECT_EQ(descriptionRead, description.leftJustified(80));
        }
        // The second record must still start at Z-9, so no quote in the first line may shift where
        // the next record is read.
        ASSERT_TRUE(reader.readField(codeRead));
        ASSERT_TRUE(reader.readField(descriptionRead));
        // Z-9 plus nine of the twelve blanks gives the 12-character code field.
        EXPECT_EQ(codeRead, QStringLiteral("Z-9") + pad12.left(9));
        EXPECT_EQ(descriptionRead, QStringLiteral("after").leftJustified(80));
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST_F(ExportFileTest, AFileThatIsNoRegularFileIsRefused) {
    // A FIFO stands where the export file should be, and opening it must fail with the
    // not-a-regular-file message.
    ASSERT_EQ(
        mkfifo(QFile::encodeName(onDrive(QStringLiteral("cvglim/wd/we.ddt"))).constData(), 0600),
        0);
    ExportReader reader;
    QString error;
    EXPECT_FALSE(reader.open(kExportPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("we.ddt: not a regular file")))
        << error.toStdString();
}

TEST_F(ExportFileTest, AFullDiskIsReportedWithTheSystemsReason) {
    ExportWriter writer;
    QString error;
    ASSERT_TRUE(writer.create(kExportPath, &error));
    bool written = true;
    {
        // Files are limited to 16 KiB, while 999 pair lines of 99 bytes would need 98,901 bytes,
        // so some write must fail.
        FileSizeLimit limit(16 * 1024);
        for (int n = 0; n < 999 && written; ++n) {
            written =
                writer.writePairLine(QStringLiteral("L-%1").arg(n), QStringLiteral("d"), &error);
        }
        // A failure is counted whether it comes from a write or from close. The limit is lifted
        // when the block ends.
        written = written && writer.close(&error);
    }
    EXPECT_FALSE(written);
    // The message joins the file name, the failed step and the system's text for EFBIG.
    EXPECT_TRUE(error.contains(QStringLiteral("we.ddt: cannot write: File too large")))
        << error.toStdString();
}

TEST_F(ExportFileTest, MissingFileOrFolderIsAnErrorNamingTheFile) {
    ExportReader reader;
    QString error;
    EXPECT_FALSE(reader.open(kExportPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("we.ddt"))) << error.toStdString();

    // With the folder gone, create fails as well and still names the file.
    ASSERT_TRUE(QDir(onDrive(QStringLiteral("cvglim/wd"))).removeRecursively());
    ExportWriter writer;
    error.clear();
    EXPECT_FALSE(writer.create(kExportPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("we.ddt"))) << error.toStdString();
}

}  // namespace
