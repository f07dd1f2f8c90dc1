// The practice copies of lessons, on temporary folders.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "media/copy_folder.h"
#include "media/practice_copy.h"
#include "numbered_video.h"

namespace stepview::media {
namespace {

class PracticeCopyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        made_ = new QTemporaryDir;
        ASSERT_TRUE(made_->isValid());
        ASSERT_TRUE(testing::makeNumberedVideo(made_->filePath("lesson.mpg"),
                                               testing::NumberedVideo::lasting(2)));
        ASSERT_TRUE(testing::makeNumberedVideo(made_->filePath("tone.mpg"),
                                               testing::NumberedVideo::lasting(1, false)));
    }
    static void TearDownTestSuite() { delete made_; }

    void SetUp() override {
        ASSERT_TRUE(library_.isValid());
        ASSERT_TRUE(cache_.isValid());
        lesson_ = library_.filePath("A-1.mpg");
        ASSERT_TRUE(QFile::copy(made_->filePath("lesson.mpg"), lesson_));
    }
    void TearDown() override {
        QFile::setPermissions(library_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList cached() const {
        return QDir(cache_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // A file of bytes at path, last written two hours ago.
    static void writeOld(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200),
                                     QFileDevice::FileModificationTime));
    }
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline QTemporaryDir* made_ = nullptr;
    QTemporaryDir library_;
    QTemporaryDir cache_;
    QString lesson_;
};

// Made in the cache folder under its key, whole; the library folder, even read-only, is
// only read.
TEST_F(PracticeCopyTest, IsMadeWholeInTheCacheFromAReadOnlyLibrary) {
    ASSERT_TRUE(QFile::setPermissions(library_.path(), QFile::ReadOwner | QFile::ExeOwner));
    PracticeCopies copies(cache_.path());
    EXPECT_EQ(copies.ready(lesson_), QString());
    copies.request(lesson_);
    ASSERT_TRUE(copies.wait());
    const QString copy = copies.ready(lesson_);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(cache_.path()).canonicalPath());
    EXPECT_EQ(cached(), QStringList{QFileInfo(copy).fileName()});  // no temporary file left
    EXPECT_EQ(QDir(library_.path()).entryList(QDir::Files), QStringList{"A-1.mpg"});
}

// A lesson file that changed is not served the copy of its old content.
TEST_F(PracticeCopyTest, AChangedLessonHasNoCopyUntilItIsMadeAgain) {
    PracticeCopies copies(cache_.path());
    copies.request(lesson_);
    ASSERT_TRUE(copies.wait());
    const QString before = copies.ready(lesson_);
    ASSERT_FALSE(before.isEmpty());

    QFile file(lesson_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(copies.ready(lesson_), QString());

    copies.request(lesson_);
    ASSERT_TRUE(copies.wait());
    EXPECT_FALSE(copies.ready(lesson_).isEmpty());
    EXPECT_NE(copies.ready(lesson_), before);
}

// Over the limit, the copies used least recently go first; the one just made stays.
TEST_F(PracticeCopyTest, TheCacheKeepsBelowItsLimitOldestFirst) {
    const QString second = library_.filePath("A-2.mpg");
    const QString third = library_.filePath("A-3.mpg");
    ASSERT_TRUE(QFile::copy(lesson_, second));
    ASSERT_TRUE(QFile::copy(lesson_, third));
    {
        PracticeCopies unbounded(cache_.path());
        unbounded.request(lesson_);
        ASSERT_TRUE(unbounded.wait());
        unbounded.request(second);
        ASSERT_TRUE(unbounded.wait());
    }
    ASSERT_EQ(cached().size(), 2);
    const qint64 one = QFileInfo(PracticeCopies(cache_.path()).ready(second)).size();
    QFile oldest(PracticeCopies(cache_.path()).copyPath(lesson_));
    ASSERT_TRUE(oldest.open(QIODevice::ReadWrite));
    ASSERT_TRUE(oldest.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                   QFileDevice::FileModificationTime));
    oldest.close();

    PracticeCopies bounded(cache_.path(), 2 * one + one / 2);
    bounded.request(third);
    ASSERT_TRUE(bounded.wait());
    EXPECT_FALSE(bounded.ready(third).isEmpty());
    EXPECT_FALSE(bounded.ready(second).isEmpty());
    EXPECT_EQ(bounded.ready(lesson_), QString());
}

// No copy where it would land among the lessons, or of what is not one video with its sound.
TEST_F(PracticeCopyTest, NoCopyInTheLibraryOrOfWhatCannotBeCopied) {
    PracticeCopies inside(library_.filePath("cache"));
    EXPECT_EQ(inside.copyPath(lesson_), QString());
    inside.request(lesson_);
    EXPECT_FALSE(inside.wait());

    const QString tone = library_.filePath("T-1.mpg");
    ASSERT_TRUE(QFile::copy(made_->filePath("tone.mpg"), tone));
    PracticeCopies copies(cache_.path());
    copies.request(tone);
    EXPECT_FALSE(copies.wait());
    EXPECT_EQ(copies.ready(tone), QString());
    EXPECT_TRUE(cached().isEmpty());
}

// The folder may hold anything of the user's: over its limit, only the copies the program
// made go, never a file of the user's, whatever its name, nor what a link points to.
TEST_F(PracticeCopyTest, TheTrimRemovesOnlyCopiesTheProgramMade) {
    const QString video = library_.filePath("holiday-2019.mkv");
    writeOld(video, "the user's own video");
    const QString fake = QString(32, u'a') + ".mkv";
    const struct {
        const char* name;
        QString file;
        std::function<void(const QString&)> make;
    } foreign[] = {
        {"a video of the user's", "holiday-2019.mkv",
         [](const QString& path) { writeOld(path, "a video"); }},
        {"named as a copy, not made by the program", fake,
         [](const QString& path) { writeOld(path, "no tag in it"); }},
        {"a link named as a copy", QString(32, u'b') + ".mkv",
         [&](const QString& path) { ASSERT_TRUE(QFile::link(video, path)); }},
        {"a temporary file of the user's", QString(32, u'c') + ".abcdef.part",
         [](const QString& path) { writeOld(path, "a part"); }},
    };
    for (const auto& f : foreign) f.make(cache_.filePath(f.file));
    // The program's own temporary files: one left by a program that stopped long ago goes
    // with the trim, one being written may be another program's copy under way and stays.
    const QString stem(32, u'd');
    const QString left = cache_.filePath(stem + ".Ab12Cd.part");
    const QString underWay = cache_.filePath(stem + ".Ef34Gh.part");
    writeOld(left, QByteArray(kCopyTag) + stem.toLatin1());
    writeOld(underWay, QByteArray(kCopyTag) + stem.toLatin1());
    {
        QFile file(underWay);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    }
    {
        PracticeCopies unbounded(cache_.path());
        unbounded.request(lesson_);
        ASSERT_TRUE(unbounded.wait());
    }
    const QString second = library_.filePath("A-2.mpg");
    ASSERT_TRUE(QFile::copy(lesson_, second));
    const QString older = PracticeCopies(cache_.path()).copyPath(lesson_);
    ASSERT_TRUE(QFileInfo::exists(older));

    PracticeCopies bounded(cache_.path(), 1);
    bounded.request(second);
    ASSERT_TRUE(bounded.wait());
    EXPECT_FALSE(bounded.ready(second).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(older));  // the program's own, used least recently
    for (const auto& f : foreign) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(QFileInfo(cache_.filePath(f.file)).isSymLink() ||
                    QFileInfo::exists(cache_.filePath(f.file)));
    }
    EXPECT_EQ(contentOf(video), "the user's own video");
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(underWay));
}

// The copies' folder is never reached through a link, nor one of another's: no copy is made
// there and nothing in it is touched. Where it is missing, it is made for its owner only.
TEST_F(PracticeCopyTest, AFolderThatIsALinkOrNoFolderMakesNoCopies) {
    QTemporaryDir videos;
    ASSERT_TRUE(videos.isValid());
    writeOld(videos.filePath("holiday-2019.mkv"), "the user's own video");
    const QString planted = cache_.filePath("plain-file");
    writeOld(planted, "a file");
    const QString linked = cache_.filePath("linked");
    ASSERT_TRUE(QFile::link(videos.path(), linked));
    const QString dangling = cache_.filePath("dangling");
    ASSERT_TRUE(QFile::link(cache_.filePath("nowhere"), dangling));
    const struct {
        const char* name;
        QString folder;
    } refused[] = {
        {"a link to a folder of the user's videos", linked},
        {"a link to nowhere", dangling},
        {"a plain file", planted},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        PracticeCopies copies(c.folder, 1);
        EXPECT_EQ(copies.copyPath(lesson_), QString());
        copies.request(lesson_);
        EXPECT_FALSE(copies.wait());
        EXPECT_EQ(copies.ready(lesson_), QString());
    }
    EXPECT_EQ(QDir(videos.path()).entryList(QDir::Files), QStringList{"holiday-2019.mkv"});
    EXPECT_EQ(contentOf(videos.filePath("holiday-2019.mkv")), "the user's own video");
    EXPECT_FALSE(QFileInfo::exists(cache_.filePath("nowhere")));
    EXPECT_EQ(contentOf(planted), "a file");

    // Made where it is missing, and narrowed where others may look in.
    const QString made = cache_.filePath("new/stepview");
    const QString open = cache_.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    for (const QString& folder : {made, open}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(PracticeCopies(folder).copyPath(lesson_).isEmpty());
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

// A lesson replaced by another file of the same size and modification time (a different
// file, or the same one rewritten) is not served the copy of what it was.
TEST_F(PracticeCopyTest, ALessonReplacedWithTheSameSizeAndTimeHasNoCopy) {
    const struct {
        const char* name;
        bool inPlace;
    } cases[] = {{"another file renamed over it", false}, {"rewritten in place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PracticeCopies copies(cache_.path());
        copies.request(lesson_);
        ASSERT_TRUE(copies.wait());
        ASSERT_FALSE(copies.ready(lesson_).isEmpty());
        const QFileInfo before(lesson_);
        const QDateTime modified = before.lastModified();
        QByteArray content = contentOf(lesson_);
        content[content.size() / 2] = char(content[content.size() / 2] ^ 0x55);
        const QString target = c.inPlace ? lesson_ : lesson_ + ".new";
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        if (!c.inPlace) {
            ASSERT_TRUE(QFile::remove(lesson_));
            ASSERT_TRUE(QFile::rename(target, lesson_));
        }
        ASSERT_EQ(QFileInfo(lesson_).size(), before.size());
        ASSERT_EQ(QFileInfo(lesson_).lastModified(), modified);
        EXPECT_EQ(copies.ready(lesson_), QString());
    }
}

// Two programs that open the same lesson at once each write under a name of their own; the
// copy finished first stands and serves both.
TEST_F(PracticeCopyTest, TwoWritersOfOneCopyBothEndWithIt) {
    // Each copy starts late, so that the two are surely written at the same time.
    const QByteArray ffmpeg = qEnvironmentVariableIsEmpty("STEPVIEW_FFMPEG")
                                  ? QByteArray("ffmpeg")
                                  : qgetenv("STEPVIEW_FFMPEG");
    const QString slow = library_.filePath("slow-ffmpeg");
    {
        QFile script(slow);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 0.5\nexec '" + ffmpeg + "' \"$@\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::ExeOwner));
    qputenv("STEPVIEW_FFMPEG", QFile::encodeName(slow));
    PracticeCopies first(cache_.path());
    PracticeCopies second(cache_.path());
    first.request(lesson_);
    second.request(lesson_);
    EXPECT_TRUE(first.wait());
    EXPECT_TRUE(second.wait());
    qputenv("STEPVIEW_FFMPEG", ffmpeg);
    const QString copy = first.ready(lesson_);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(second.ready(lesson_), copy);
    EXPECT_TRUE(isOwnCopy(copy));
    EXPECT_EQ(cached(), QStringList{QFileInfo(copy).fileName()});
}

}  // namespace
}  // namespace stepview::media
