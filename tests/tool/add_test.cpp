/*
 * Runs the tool's add command against a temporary drive, then checks its exit code, its output
 * lines, the index bytes and the files under cvglim/av. Successful adds must fill the first free
 * slot without disturbing other fields, keep the video byte for byte as CODE.mpg, and store a JPEG
 * picture, either copied, converted or taken from a video frame. Refusals must exit with 2 and
 * print one error line, leaving the index and every file as they were. Failures are provoked by a
 * folder in the way or a file size limit, after which whatever was copied must be gone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "tests/store/file_faults.h"
#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

class AddTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Puts the source media at the drive root, outside the library folders, so the copies
        // under cvglim/av can be told apart from them.
        writeFile(QStringLiteral("picture.jpg"), testMediaBytes(QStringLiteral("picture.jpg")));
        writeFile(QStringLiteral("video.mpg"), testMediaBytes(QStringLiteral("lesson.mpg")));
    }
    // Arguments go in the order code, description, picture, video.
    CommandRun add(const QString& code, const QString& description) {
        return run({"add", code, description, onDrive(QStringLiteral("picture.jpg")),
                    onDrive(QStringLiteral("video.mpg"))});
    }
};

TEST_F(AddTest, EntersTheLessonIntoTheFirstFreeSlotWithItsMedia) {
    // Slot 2 begins with "1" without being exactly "1": an empty slot all the same, as the
    // viewer's list takes it, so it is the first free one.
    makeLibrary({"A-0", "1x"});
    // Slot 2 gets ValueB and Mark set. Its 101 bytes are then spliced into the index at offset
    // 101, which is record 2, and the file is rewritten.
    LessonRecord slot2 = record(2);
    slot2.setField(Field::ValueB, QStringLiteral("7"));
    slot2.setField(Field::Mark, QStringLiteral("m"));
    QByteArray bytes = index();
    bytes.replace(101, 101, slot2.bytes());
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), bytes);

    const CommandRun added = add(QStringLiteral("B-1"), QStringLiteral("Cross body, with a turn"));
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.outLines(), QStringList({"added \"B-1\" in slot 2"}));
    const LessonRecord entered = record(2);
    // The code is stored padded with spaces to 12 characters.
    EXPECT_EQ(entered.code(), QStringLiteral("B-1         "));
    EXPECT_EQ(entered.description().trimmed(), QStringLiteral("Cross body, with a turn"));
    // The slot's ValueB and Mark survive the add unchanged.
    EXPECT_EQ(entered.field(Field::ValueB), QStringLiteral("7   "));
    EXPECT_EQ(entered.field(Field::Mark), QStringLiteral("m"));
    EXPECT_EQ(readFile(QStringLiteral("cvglim/av/B-1.jpg")),
              readFile(QStringLiteral("picture.jpg")));
    EXPECT_EQ(readFile(QStringLiteral("cvglim/av/B-1.mpg")), readFile(QStringLiteral("video.mpg")));
    // Everything else of the index is as it was.
    const QByteArray after = index();
    // Bytes 0–100 are slot 1 and everything from byte 202 is the slots after slot 2: neither may
    // change.
    EXPECT_EQ(after.left(101), bytes.left(101));
    EXPECT_EQ(after.mid(202), bytes.mid(202));
}

TEST_F(AddTest, AFreshLibraryTakesTheHomeLessonInSlot1) {
    // In a library just made by init, the first lesson lands in slot 1, and check then passes.
    ASSERT_EQ(run({"init"}).exitCode, 0);
    ASSERT_EQ(add(QStringLiteral("A-0"), QStringLiteral("Home")).exitCode, 0);
    EXPECT_EQ(record(1).trimmedCode(), QStringLiteral("A-0"));
    EXPECT_EQ(run({"check"}).exitCode, 0);
}

TEST_F(AddTest, RefusesBadLessonsAndLeavesTheLibraryAlone) {
    makeLibrary({"A-0"});
    const QString picture = onDrive(QStringLiteral("picture.jpg"));
    const QString video = onDrive(QStringLiteral("video.mpg"));
    // With three arguments the last is taken as the video, so a lone picture is refused as not a
    // video. Codes are refused when they begin with 1, contain a blank, or cannot be a file name,
    // device names such as CON, nul.x and Lpt3 included. A code differing from an existing one
    // only in letter case counts as existing.
    const struct {
        QStringList arguments;
        const char* fragment;
    } cases[] = {
        {{"", "d", picture, video}, "empty"},
        {{"ABCDEFGHIJKLM", "d", picture, video}, "longer than 12"},
        {{"1X", "d", picture, video}, "begins with 1"},
        {{"1", "d", picture, video}, "begins with 1"},
        {{" B-1", "d", picture, video}, "blank"},
        {{"A/B", "d", picture, video}, "file name"},
        {{"..", "d", picture, video}, "file name"},
        {{"..\\x", "d", picture, video}, "file name"},
        {{"c:x", "d", picture, video}, "file name"},
        {{"A*", "d", picture, video}, "file name"},
        {{"A?", "d", picture, video}, "file name"},
        {{"CON", "d", picture, video}, "file name"},
        {{"nul.x", "d", picture, video}, "file name"},
        {{"Lpt3", "d", picture, video}, "file name"},
        {{"A-0", "d", picture, video}, "exists already, in slot 1"},
        {{"a-0", "d", picture, video}, "exists already, in slot 1"},
        {{"B-1", QString(81, u'd'), picture, video}, "longer than 80"},
        {{"B-1", "d", onDrive("none.jpg"), video}, "none.jpg"},
        {{"B-1", "d", picture, onDrive("none.mpg")}, "none.mpg"},
        {{"B-1", "line\r\nbreak", picture, video}, "control character"},
        {{"B-1", "d", picture, testMedia("notes.txt")}, "notes.txt: not a video"},
        {{"B-1", "d", picture, testMedia("sound.mpg")}, "sound.mpg: no video stream (sound only)"},
        {{"B-1", "d", picture, testMedia("picture.png")},
         "picture.png: not a video: a still picture"},
        {{"B-1", "d", testMedia("notes.txt"), video}, "notes.txt: not a picture"},
        {{"B-1", "d", onDrive("cvglim"), video}, "cvglim: not a picture: not a plain file"},
        {{"B-1", "d", picture}, "picture.jpg: not a video"},
    };
    // Both snapshots are compared only after the loop, so any case that leaves something behind
    // fails the test.
    const QByteArray indexBefore = index();
    const QStringList filesBefore = allFiles();
    for (const auto& c : cases) {
        const CommandRun refused = run(QStringList{"add"} + c.arguments);
        EXPECT_EQ(refused.exitCode, 2) << c.fragment;
        ASSERT_EQ(refused.errLines().size(), 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QLatin1String(c.fragment))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
    }
    EXPECT_EQ(index(), indexBefore);
    EXPECT_EQ(allFiles(), filesBefore);
}

// Every video GStreamer plays goes in unchanged as CODE.mpg; a picture that is no JPEG is
// stored as one; with no picture, a frame of the video is.
TEST_F(AddTest, TakesEveryPlayableVideoAndAnyPicture) {
    makeLibrary({"A-0"});
    const struct {
        const char* code;
        const char* picture;  // from the test media; nullptr for none
        const char* video;
    } cases[] = {
        {"MPEG-1", "picture.jpg", "lesson.mpg"},
        {"H264", "picture.png", "lesson.mp4"},
        {"WEBM", nullptr, "lesson.webm"},
        {"FRAME", nullptr, "lesson.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QStringList arguments{"add", c.code, "d"};
        if (c.picture) arguments << testMedia(c.picture);
        arguments << testMedia(c.video);
        const CommandRun added = run(arguments);
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        const QString av = QStringLiteral("cvglim/av/") + c.code;
        EXPECT_EQ(readFile(av + ".mpg"), testMediaBytes(c.video));
        const QByteArray picture = readFile(av + ".jpg");
        QImage stored;
        ASSERT_TRUE(stored.loadFromData(picture, "JPEG"));
        // A JPEG given is copied unchanged. The blue PNG is converted keeping its 40×30 size, and
        // with no picture a 64×48 frame of the video is stored.
        if (c.picture && QByteArray(c.picture).endsWith(".jpg")) {
            EXPECT_EQ(picture, testMediaBytes(c.picture));
        } else if (c.picture) {
            EXPECT_EQ(stored.size(), QSize(40, 30));
            EXPECT_GT(qBlue(stored.pixel(20, 15)), 200);  // the blue PNG
        } else {
            EXPECT_EQ(stored.size(), QSize(64, 48));  // a frame of the video
        }
    }
    // Nothing is left under a temporary name, and check reads every file.
    for (const QString& name : QDir(onDrive("cvglim/av")).entryList(QDir::Files | QDir::Hidden)) {
        // Temporary names start with a dot; none may remain once the adds finish.
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
    }
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
}

TEST_F(AddTest, RefusesAFullIndex) {
    QStringList codes;
    // Codes L-0 to L-998 fill the library, so the add must be refused as full before any media is
    // copied.
    for (int n = 0; n < 999; ++n) codes << QStringLiteral("L-%1").arg(n);
    makeLibrary(codes);
    const CommandRun refused = add(QStringLiteral("B-1"), QStringLiteral("d"));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("full"))) << refused.err.toStdString();
    EXPECT_FALSE(exists(QStringLiteral("cvglim/av/B-1.jpg")));
}

TEST_F(AddTest, AFailedAddRemovesWhatItCopiedAndSaysWhy) {
    makeLibrary({"A-0"});
    const QByteArray indexBefore = index();
    const QStringList filesBefore = allFiles();
    // A failed media write is reported against the folder in native separators, so the expected
    // text is built the same way.
    const QString mediaFolder = QDir::toNativeSeparators(onDrive(QStringLiteral("cvglim/av")));
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        // A limit on the size of any file written during the add; RLIM_INFINITY means no limit. 64
        // KiB lets the small media through but stops the index write, while half the video size
        // stops the video copy.
        rlim_t fileSizeLimit;
        QString fragment;
    } cases[] = {
        // The video cannot be copied: a folder stands where it would go.
        {"video", [&] { ASSERT_TRUE(QDir().mkdir(onDrive(QStringLiteral("cvglim/av/B-1.mpg")))); },
         [&] { ASSERT_TRUE(QDir().rmdir(onDrive(QStringLiteral("cvglim/av/B-1.mpg")))); },
         RLIM_INFINITY, "B-1.mpg: cannot put in place"},
        // The disk fills up while the index is written; the media are small enough.
        {"index", {}, {}, 64 * 1024, "wd.ddt: cannot write: File too large"},
        // The disk fills up while the video is copied: the library is at fault, not the video.
        {"media",
         {},
         {},
         rlim_t(video_.size() / 2),
         mediaFolder + QStringLiteral(": cannot write: File too large")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each spoil is undone by its mend after the run, so every case starts from the same
        // library.
        if (c.spoil) c.spoil();
        CommandRun refused;
        {
            // The limit lives in its own block so that it ends before mend and the checks read the
            // files.
            FileSizeLimit limit(c.fileSizeLimit);
            refused = add(QStringLiteral("B-1"), QStringLiteral("d"));
        }
        if (c.mend) c.mend();
        EXPECT_EQ(refused.exitCode, 2);
        ASSERT_EQ(refused.errLines().size(), 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(c.fragment)) << refused.err.toStdString();
        // The error must carry the system's reason, such as "File too large", never "Unknown
        // error".
        EXPECT_FALSE(refused.err.contains(QStringLiteral("Unknown error")));
        // The index is unchanged and the file list matches the snapshot, so anything copied before
        // the failure was removed.
        EXPECT_EQ(index(), indexBefore);
        EXPECT_EQ(allFiles(), filesBefore);
    }
}

TEST_F(AddTest, MissingIndexSuggestsInit) {
    const CommandRun refused = add(QStringLiteral("A-0"), QStringLiteral("Home"));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("wd.ddt")));
    EXPECT_TRUE(refused.err.contains(QStringLiteral("init")));
    // Without an index, add neither writes anything nor creates the cvglim folder.
    EXPECT_FALSE(exists(QStringLiteral("cvglim")));
}

}  // namespace
