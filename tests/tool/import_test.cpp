#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <cstdio>

#include "library/lesson_import.h"
#include "tests/store/file_faults.h"
#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

class ImportTest : public ToolTest {
protected:
    // Qt cannot delete what it cannot name: the drive goes only once these are gone.
    void TearDown() override {
        for (const QByteArray& path : std::as_const(latin1Named_)) ::unlink(path.constData());
        ToolTest::TearDown();
    }

    // A file whose name is "café" written in Latin-1: bytes that are not UTF-8.
    void writeLatin1Named(const QString& folder, const QByteArray& extension,
                          const QByteArray& bytes) {
        const QByteArray path = QFile::encodeName(onDrive(folder)) + "/caf\xe9" + extension;
        latin1Named_ << path;
        std::FILE* file = std::fopen(path.constData(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file),
                  size_t(bytes.size()));
        std::fclose(file);
    }

    // A folder of files to import: name under import/ and the test media it holds.
    void makeSource(const QList<std::pair<QString, QString>>& files) {
        for (const auto& [name, media] : files) {
            ASSERT_TRUE(QDir(onDrive("import")).mkpath(QFileInfo(name).path()));
            writeFile(QStringLiteral("import/") + name,
                      media.startsWith(u'=') ? media.mid(1).toUtf8() : testMediaBytes(media));
        }
    }
    QList<QByteArray> latin1Named_;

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
    EXPECT_EQ(renamed.outLines(),
              QStringList({"added A-0-2 A-0 (the code A-0 is taken)", "added deep deep"}));
}

// Two files whose names give one code both go in: the second gets a free code, and its line
// says why, also where the first went in with an earlier batch. A code the library held
// before is still skipped without --rename.
TEST_F(ImportTest, FilesOfTheImportThatShareACodeEachGetOne) {
    makeLibrary({"A-0"});
    makeSource({
        {"A-0.mpg", "lesson.mpg"},
        {"Suzie Q (fast).mp4", "lesson.mp4"},
        {"Suzie Q (slow).mp4", "lesson.mp4"},
        {"Suzie-Q-2.mpg", "lesson.mpg"},
    });
    stepview::library::setImportBatchLimit(1);
    const CommandRun imported = run({"import", onDrive("import")});
    stepview::library::setImportBatchLimit(0);
    EXPECT_EQ(imported.exitCode, 1) << imported.err.toStdString();
    EXPECT_EQ(imported.outLines(),
              QStringList({"skipped A-0.mpg: code \"A-0\" is taken (--rename gives it a free one)",
                           "added Suzie-Q Suzie Q (fast)",
                           "added Suzie-Q-2 Suzie Q (slow) (the code Suzie-Q went to another "
                           "file of this import)",
                           "added Suzie-Q-2-2 Suzie-Q-2 (the code Suzie-Q-2 went to another file "
                           "of this import)"}));
    EXPECT_EQ(codesListed(), QStringList({"A-0", "Suzie-Q", "Suzie-Q-2", "Suzie-Q-2-2"}));

    // With --rename, a code the library holds gets a free one too, and says so.
    const CommandRun renamed = run({"import", "--rename", onDrive("import/A-0.mpg")});
    EXPECT_EQ(renamed.outLines(), QStringList({"added A-0-2 A-0 (the code A-0 is taken)"}));
}

// Where the drive root holds no library yet, the import makes one first and says so (a dry
// run says it would, and makes nothing). Media lying there without an index are not taken
// for a bare drive root.
TEST_F(ImportTest, OnABareDriveRootTheImportMakesTheLibrary) {
    makeSource({{"Basic step.mp4", "lesson.mp4"}});
    const QString made = QStringLiteral("a new library: %1 and %2")
                             .arg(onDrive("cvglim/wd/wd.ddt"), onDrive("cvglim/av"));

    const CommandRun dry = run({"import", "--dry-run", onDrive("import")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.outLines(),
              QStringList({"would make " + made, "would add Basic-step Basic step"}));
    EXPECT_FALSE(exists(QStringLiteral("cvglim")));

    const CommandRun imported = run({"import", onDrive("import")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.outLines(), QStringList({"made " + made, "added Basic-step Basic step"}));
    EXPECT_EQ(codesListed(), QStringList({"Basic-step"}));
    EXPECT_EQ(run({"check"}).exitCode, 0);

    ASSERT_TRUE(QFile::remove(onDrive("cvglim/wd/wd.ddt")));
    const CommandRun refused = run({"import", onDrive("import")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains(onDrive("cvglim/wd/wd.ddt"))) << refused.err.toStdString();
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/wd.ddt")));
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

QtMessageHandler previousHandler = nullptr;
int warnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg) ++warnings;
    previousHandler(type, context, message);
}

// Nothing a folder holds is left out without a word, and a name is only ever a name: one that
// is not UTF-8, one holding "[" (never a pattern: its picture is found, and no pattern is
// complained of), a row of lessons.csv that cannot be read (the others still count).
TEST_F(ImportTest, EverythingAFolderHoldsIsToldAndNamesAreOnlyNames) {
    makeLibrary({"A-0"});
    makeSource({
        {"A [1].mpg", "lesson.mpg"},
        {"A [1].png", "picture.png"},
        {"B [.mpg", "lesson.mpg"},
        {"B [.png", "picture.png"},
        {".hidden.mpg", "lesson.mpg"},
        {"x.mpg", "lesson.mpg"},
        {"y.mpg", "lesson.mpg"},
        {"z.mpg", "lesson.mpg"},
        {"lessons.csv",
         "=video,code,description\nx.mpg,\"X-1,Broken\ny.mpg,Y-1,Good\nz.mpg,\"Z-1\"x,Bad\n"},
    });
    ASSERT_EQ(::mkfifo(QFile::encodeName(onDrive("import/fifo.mpg")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.mpg"), onDrive("import/gone.mpg")));
    writeLatin1Named(QStringLiteral("import"), ".mpg", video_);
    writeLatin1Named(QStringLiteral("import"), ".png", testMediaBytes("picture.png"));

    warnings = 0;
    previousHandler = qInstallMessageHandler(countWarnings);
    const CommandRun imported = run({"import", onDrive("import")});
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(imported.exitCode, 1) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.isEmpty()) << imported.err.toStdString();
    EXPECT_EQ(imported.outLines(),
              QStringList({
                  "skipped lessons.csv line 2: a quote opened on this line is never closed",
                  "skipped lessons.csv line 4: a quote inside a quoted field is not doubled",
                  "skipped .hidden.mpg: a hidden file",
                  // The codes leave out what is in brackets; the descriptions keep it.
                  "added A A [1]",
                  "added B B [",
                  "skipped fifo.mpg: not a plain file",
                  "skipped gone.mpg: not a plain file",
                  "added x x",
                  "added Y-1 Good",
                  "added z z",
                  QString::fromUtf8("added caf\u00e9 caf\u00e9"),
              }));
    // Each picture beside its video, not a frame of it.
    for (const QString& code :
         {QStringLiteral("A"), QStringLiteral("B"), QString::fromUtf8("caf\u00e9")}) {
        EXPECT_EQ(QImage(onDrive("cvglim/av/" + code + ".jpg"), "JPEG").size(), QSize(40, 30))
            << code.toStdString();
    }
    EXPECT_EQ(readFile(QString::fromUtf8("cvglim/av/caf\u00e9.mpg")), video_);
}

// A file whose name is not UTF-8 is found when it is named, by import and by add.
TEST_F(ImportTest, AFileWhoseNameIsNotUtf8IsFoundWhenNamed) {
    makeLibrary({"A-0"});
    ASSERT_TRUE(QDir(drive_.path()).mkpath("import"));
    writeLatin1Named(QStringLiteral("import"), ".mpg", video_);
    const struct {
        const char* command;  // for sh; $1 is the folder, $2 the name
        const char* said;
    } cases[] = {
        {"import \"$1/$2\"", "added caf\u00e9 caf\u00e9\n"},
        {"add B-1 d \"$1/$2\"", "added \"B-1\" in slot 3\n"},
        // Named from the folder it lies in.
        {"import --rename \"$2\"", "added caf\u00e9-2 caf\u00e9 (the code caf\u00e9 is taken)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(onDrive("import"));
        // The name's bytes are made by printf: a QString cannot hold them.
        process.start(QStringLiteral("/bin/sh"),
                      {"-c",
                       QStringLiteral("tool=\"$0\"; set -- \"$1\" \"$(printf 'caf\\351.mpg')\"; "
                                      "exec \"$tool\" ") +
                           QLatin1String(c.command),
                       QStringLiteral(STEPVIEW_LIBRARY_TOOL), onDrive("import")});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(c.said));
    }
    EXPECT_EQ(readFile(QStringLiteral("cvglim/av/B-1.mpg")), video_);
}

// A disk that fills up while a video is copied stops the import, naming the library's media
// folder: the video is not at fault, and nothing after it is tried.
TEST_F(ImportTest, AFullDiskStopsTheImportAndNamesTheLibrary) {
    makeLibrary({"A-0"});
    makeSource({{"X-1.mpg", "lesson.mpg"}, {"X-1.jpg", "picture.jpg"}, {"X-2.mpg", "lesson.mpg"}});
    const QByteArray indexBefore = index();
    const QStringList filesBefore = allFiles();
    CommandRun imported;
    {
        FileSizeLimit limit(rlim_t(video_.size() / 2));
        imported = run({"import", onDrive("import")});
    }
    EXPECT_EQ(imported.exitCode, 2);
    EXPECT_EQ(imported.outLines(), QStringList());
    EXPECT_EQ(imported.errLines(),
              QStringList({"stepview-library: " + QDir::toNativeSeparators(onDrive("cvglim/av")) +
                           ": cannot write: File too large"}));
    EXPECT_EQ(index(), indexBefore);
    EXPECT_EQ(allFiles(), filesBefore);
}

// What a stopped writer left (the note of a placing, the media it put in place for a lesson
// the index does not list, its temporary files) goes at the start of the next command that
// may change the library, even one that then changes nothing. A dry run leaves it.
TEST_F(ImportTest, LeftoversGoWithTheNextWritingCommandThoughItChangesNothing) {
    makeSource({{"notes.txt", "notes.txt"}});
    // The process id of a writer that has ended.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const QString stage = QStringLiteral("cvglim/av/.stage-%1-abcdef").arg(gone);
    const struct {
        QStringList arguments;
        bool repaired;
    } cases[] = {
        {{"import", onDrive("import")}, true},
        {{"add", "B-1", "d", testMedia("notes.txt")}, true},
        {{"remove", "N-1"}, true},
        {{"sort"}, true},
        {{"settings", "--start-in-viewer", "on"}, true},
        {{"import", "--dry-run", onDrive("import")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        if (exists("cvglim")) {
            ASSERT_TRUE(QDir(onDrive("cvglim")).removeRecursively());
        }
        makeLibrary({"A-0"});
        writeFile("cvglim/wd/wd.adding", "Z-9\n");
        writeFile("cvglim/av/Z-9.jpg", picture_);
        writeFile("cvglim/av/Z-9.mpg", video_);
        writeFile(stage, "half a video");
        run(c.arguments);
        QStringList expected{"A-0.jpg", "A-0.mpg"};
        if (!c.repaired)
            expected << QFileInfo(stage).fileName() << "Z-9.jpg"
                     << "Z-9.mpg";
        QStringList media = QDir(onDrive("cvglim/av")).entryList(QDir::Files | QDir::Hidden);
        media.sort();
        expected.sort();
        EXPECT_EQ(media, expected);
        EXPECT_EQ(exists("cvglim/wd/wd.adding"), !c.repaired);
    }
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
