#include <gtest/gtest.h>

#include <QImage>

#include "tests/tool/tool_fixture.h"
#include "tools/import_plan.h"

using namespace stepview::store;
using stepview::tools::codeFromFileName;
using stepview::tools::freeCode;
using stepview::tools::parseCsv;

namespace {

class ImportTest : public ToolTest {
protected:
    // A folder of files to import: name under import/ and the test media it holds.
    void makeSource(const QList<std::pair<QString, QString>>& files) {
        for (const auto& [name, media] : files) {
            ASSERT_TRUE(QDir(onDrive("import")).mkpath(QFileInfo(name).path()));
            writeFile(QStringLiteral("import/") + name,
                      media.startsWith(u'=') ? media.mid(1).toUtf8() : testMediaBytes(media));
        }
    }
    QStringList codesListed() {
        QStringList codes;
        for (const QString& line : run({"list"}).outLines()) codes << line.mid(5, 12).trimmed();
        return codes;
    }
};

TEST(ImportNames, CodesFromFileNames) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"B-12", "B-12"},
        {"Suzie Q (slow)", "Suzie-Q"},
        {"Cross body lead", "Cross-body"},
        {"cross_body_lead [1080p] {copy}", "cross-body"},
        {"Basic step - part 2", "Basic-step"},
        {"Mambo (unclosed", "Mambo"},
        {"1st:lesson*long", "-1st-lesson"},
        {"Superlongfirstwordhere", "Superlongfir"},
        {"a..b", "a-b"},
        {"CON", "CON-"},
        {"tr\xc3\xa8s \xe2\x98\x85 vite", "tr\xc3\xa8s-vite"},
        {"Gda\xc5\x84sk salsa", "Gdansk-salsa"},
        {"\xd0\xa1\xd0\xb0\xd0\xbb\xd1\x8c\xd1\x81\xd0\xb0 3", "3"},
        {"\xe3\x82\xb5\xe3\x83\xab\xe3\x82\xb5", "lesson"},
        {"(only brackets)", "lesson"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeFromFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
    }
}

TEST(ImportNames, FreeCodesKeepWholeWords) {
    const QSet<QString> inUse{"Suzie-Q",      "Suzie-Q-2",    "Cross-body",
                              "Superlongfir", "Basic-step-2", "A-0"};
    const auto taken = [&](const QString& code) { return inUse.contains(code); };
    const struct {
        const char* code;
        const char* free;
    } cases[] = {
        {"Suzie-Q", "Suzie-Q-3"},         {"Cross-body", "Cross-body-2"},
        {"Superlongfir", "Superlongf-2"}, {"Basic-step-2", "Basic-step-3"},
        {"Salsa-Rueda1", "Salsa-2"},      {"A-0", "A-0-2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(freeCode(QString::fromUtf8(c.code), taken), QString::fromUtf8(c.free)) << c.code;
    }
}

TEST(ImportNames, CsvFieldsMayBeQuoted) {
    const QList<QStringList> rows =
        parseCsv(QStringLiteral("code,description\r\n\"B-1\",\"Turn, then \"\"spin\"\"\"\n"
                                "C-2,plain,,\nD-3,\"two\nlines\"\n"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"code", "description"}));
    EXPECT_EQ(rows[1], QStringList({"B-1", "Turn, then \"spin\""}));
    EXPECT_EQ(rows[2], QStringList({"C-2", "plain", "", ""}));
    EXPECT_EQ(rows[3], QStringList({"D-3", "two\nlines"}));
}

TEST_F(ImportTest, EachFileIsAddedOrSkippedWithItsReason) {
    makeLibrary({"A-0"});
    makeSource({
        {"B-12.mpg", "lesson.mpg"},
        {"B-12.png", "picture.png"},  // its picture
        {"phone clip.mp4", "lesson.mp4"},
        {"w.webm", "lesson.webm"},
        {"lessons.csv",
         "=video,code,description\nw.webm,\"W-1\",\"Turn, then \"\"spin\"\"\"\n"
         "phone clip.mp4,phone clip,\n"},
        {"notes.txt", "notes.txt"},
        {"sound.mpg", "sound.mpg"},
        {"A-0.mpg", "lesson.mpg"},
        {"sub/deep.mpg", "lesson.mpg"},
    });
    const QByteArray indexBefore = index();
    const QStringList filesBefore = allFiles();
    const QStringList expected{
        "added A-0 A-0",
        "added B-12 B-12",
        "skipped notes.txt: not a video",
        "added \"phone clip\" phone clip",
        "skipped sound.mpg: no video stream (sound only)",
        "added W-1 Turn, then \"spin\"",
    };

    const CommandRun dry = run({"import", "--dry-run", onDrive("import")});
    EXPECT_EQ(dry.exitCode, 1) << dry.err.toStdString();
    QStringList wouldBe = expected;
    wouldBe[0] = "skipped A-0.mpg: code \"A-0\" is taken (--rename gives it a free one)";
    wouldBe.replaceInStrings(QStringLiteral("added "), QStringLiteral("would add "));
    EXPECT_EQ(dry.outLines(), wouldBe);
    EXPECT_EQ(index(), indexBefore);
    EXPECT_EQ(allFiles(), filesBefore);

    const CommandRun imported = run({"import", onDrive("import")});
    EXPECT_EQ(imported.exitCode, 1) << imported.err.toStdString();
    QStringList said = expected;
    said[0] = wouldBe[0];
    EXPECT_EQ(imported.outLines(), said);
    EXPECT_TRUE(imported.err.isEmpty()) << imported.err.toStdString();
    EXPECT_EQ(codesListed(), QStringList({"A-0", "B-12", "phone clip", "W-1"}));
    EXPECT_EQ(record(4).description().trimmed(), QStringLiteral("Turn, then \"spin\""));
    EXPECT_EQ(readFile("cvglim/av/phone clip.mpg"), testMediaBytes("lesson.mp4"));
    QImage picture(onDrive("cvglim/av/B-12.jpg"), "JPEG");
    EXPECT_EQ(picture.size(), QSize(40, 30));  // the PNG beside it, as a JPEG
    EXPECT_EQ(run({"check"}).exitCode, 0);

    // The same again: every code is taken; with --rename each gets a free one, and the
    // subfolder is read with --recursive.
    const CommandRun again = run({"import", onDrive("import/A-0.mpg"), onDrive("import/B-12.mpg")});
    EXPECT_EQ(again.exitCode, 2);
    const CommandRun renamed = run(
        {"import", "--rename", "--recursive", onDrive("import/A-0.mpg"), onDrive("import/sub")});
    EXPECT_EQ(renamed.exitCode, 0) << renamed.err.toStdString();
    EXPECT_EQ(renamed.outLines(), QStringList({"added A-0-2 A-0", "added deep deep"}));
}

TEST_F(ImportTest, ExitCodesAndRefusals) {
    makeLibrary({"A-0"});
    makeSource({{"B-1.mpg", "lesson.mpg"}, {"notes.txt", "notes.txt"}});
    const struct {
        QStringList arguments;
        int exitCode;
        const char* fragment;  // in the errors
    } cases[] = {
        {{"import"}, 2, "import expects"},
        {{"import", "--fast", "x"}, 2, "unknown option"},
        {{"import", onDrive("none")}, 2, "none: no such file or folder"},
        {{"import", onDrive("import/notes.txt")}, 2, ""},
        {{"import", onDrive("import/B-1.mpg")}, 0, ""},
    };
    for (const auto& c : cases) {
        const CommandRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.fragment))) << result.err.toStdString();
    }
}

TEST_F(ImportTest, AFullIndexStopsTheImport) {
    QStringList codes{"A-0"};
    for (int n = 2; n <= 998; ++n) codes << QStringLiteral("L-%1").arg(n);
    makeLibrary(codes);
    makeSource({{"X-1.mpg", "lesson.mpg"}, {"X-2.mpg", "lesson.mpg"}, {"X-3.mpg", "lesson.mpg"}});
    const CommandRun imported = run({"import", onDrive("import")});
    EXPECT_EQ(imported.exitCode, 2);
    EXPECT_EQ(imported.outLines(), QStringList({"added X-1 X-1"}));
    EXPECT_TRUE(
        imported.err.contains("full: all 999 slots hold lessons; 2 files not imported, "
                              "from X-2.mpg on"))
        << imported.err.toStdString();
    EXPECT_EQ(record(999).trimmedCode(), QStringLiteral("X-1"));
    EXPECT_FALSE(exists("cvglim/av/X-2.mpg"));
    EXPECT_EQ(QDir(onDrive("cvglim/av")).entryList({".stage-*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The lessons of a batch go in together: where one cannot be put in place, none of the batch
// is entered and the media put in place before it are deleted again.
TEST_F(ImportTest, ABatchThatFailsLeavesTheLibraryAsItWas) {
    makeLibrary({"A-0"});
    makeSource({{"X-1.mpg", "lesson.mpg"}, {"X-2.mpg", "lesson.mpg"}, {"X-3.mpg", "lesson.mpg"}});
    // A folder stands where the last video would go.
    ASSERT_TRUE(QDir().mkdir(onDrive("cvglim/av/X-3.mpg")));
    const QByteArray indexBefore = index();
    const QStringList filesBefore = allFiles();
    const CommandRun imported = run({"import", onDrive("import")});
    EXPECT_EQ(imported.exitCode, 2);
    EXPECT_EQ(imported.outLines(), QStringList());
    EXPECT_TRUE(imported.err.contains("X-3.mpg: cannot put in place"))
        << imported.err.toStdString();
    EXPECT_EQ(index(), indexBefore);
    EXPECT_EQ(allFiles(), filesBefore);
    EXPECT_FALSE(exists("cvglim/wd/wd.adding"));
}

}  // namespace
