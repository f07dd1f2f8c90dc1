#include <gtest/gtest.h>

#include <QImage>

#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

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
