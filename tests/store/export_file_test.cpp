#include <gtest/gtest.h>

#include "store/export_file.h"
#include "store/library_paths.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class ExportFileTest : public TempDrive {
protected:
    QByteArray exported() const { return readFile(QStringLiteral("cvglim/wd/we.ddt")); }
};

TEST_F(ExportFileTest, PairLineIs99BytesWhateverTheLengths) {
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("A-0"), QStringLiteral("Home"), nullptr));
    ASSERT_TRUE(writer.writePairLine(QString(20, u'C'), QString(90, u'D'), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    const QByteArray bytes = exported();
    ASSERT_EQ(bytes.size(), 2 * 99);
    EXPECT_EQ(bytes.left(99), "\"A-0         \",\"Home" + QByteArray(76, ' ') + "\"\r\n");
    EXPECT_EQ(bytes.mid(99), '"' + QByteArray(12, 'C') + "\",\"" + QByteArray(80, 'D') + "\"\r\n");
}

TEST_F(ExportFileTest, CodeLineIs16Bytes) {
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writeCodeLine(QStringLiteral("B-12"), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    EXPECT_EQ(exported(), QByteArray("\"B-12        \"\r\n"));
}

TEST_F(ExportFileTest, CreateEmptiesAnExistingFile) {
    writeFile(QStringLiteral("cvglim/wd/we.ddt"), QByteArray(500, 'x'));
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writeLine(QStringLiteral("\"sorted\""), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    EXPECT_EQ(exported(), QByteArray("\"sorted\"\r\n"));
}

TEST_F(ExportFileTest, FieldsComeBackWithCommasAndBlanks) {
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
    EXPECT_EQ(code, QStringLiteral("A-0         "));
    EXPECT_EQ(text, description.leftJustified(80));
    EXPECT_FALSE(reader.atEnd());
    ASSERT_TRUE(reader.readField(code));
    ASSERT_TRUE(reader.readField(text));
    EXPECT_EQ(code, QStringLiteral("B,1         "));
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
    EXPECT_EQ(line, "\"A-0         \",\"" + QStringLiteral("a, b").leftJustified(80) + '"');
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QStringLiteral("\"C-3         \""));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLine(line));
}

TEST_F(ExportFileTest, StrayQuoteDoesNotShiftTheOtherRecords) {
    ExportWriter writer;
    ASSERT_TRUE(writer.create(kExportPath, nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("A\"1"), QStringLiteral("say \"hi"), nullptr));
    ASSERT_TRUE(writer.writePairLine(QStringLiteral("B-2"), QStringLiteral("second"), nullptr));
    ASSERT_TRUE(writer.close(nullptr));
    // Written as they are, not escaped.
    EXPECT_TRUE(exported().startsWith("\"A\"1         \",\"say \"hi"));

    ExportReader reader;
    ASSERT_TRUE(reader.open(kExportPath, nullptr));
    QString code, text;
    ASSERT_TRUE(reader.readField(code));
    ASSERT_TRUE(reader.readField(text));
    EXPECT_EQ(code, QStringLiteral("A"));
    EXPECT_EQ(text, QStringLiteral("say "));
    ASSERT_TRUE(reader.readField(code));
    ASSERT_TRUE(reader.readField(text));
    EXPECT_EQ(code.trimmed(), QStringLiteral("B-2"));
    EXPECT_EQ(text.trimmed(), QStringLiteral("second"));
    EXPECT_TRUE(reader.atEnd());
}

TEST_F(ExportFileTest, MissingFileOrFolderIsAnErrorNamingTheFile) {
    ExportReader reader;
    QString error;
    EXPECT_FALSE(reader.open(kExportPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("we.ddt"))) << error.toStdString();

    ASSERT_TRUE(QDir(onDrive(QStringLiteral("cvglim/wd"))).removeRecursively());
    ExportWriter writer;
    error.clear();
    EXPECT_FALSE(writer.create(kExportPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("we.ddt"))) << error.toStdString();
}

}  // namespace
