// The practice copies of lessons, on temporary folders.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace stepview::media
