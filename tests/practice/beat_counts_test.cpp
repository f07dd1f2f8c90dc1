/*
 * Tests tempo tapping, marking and moving the one, the count shown for a frame, and the count-in
 * flag in BeatCounts, and the sound files that CountInSounds writes for a count-in plan. A path is
 * kept for each plan, and errors are reported through an out-parameter.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "practice/beat_counts.h"
#include "practice/count_in_sound.h"

using namespace stepview::practice;

namespace {

TEST(BeatCountsTest, TapsMarksAndShowsTheCounts) {
    BeatCounts counts;
    EXPECT_EQ(counts.countToShow(1000, 40), 0);  // no tempo, no one
    EXPECT_EQ(counts.snapped(1234), 1234);
    EXPECT_FALSE(counts.countsIn());

    EXPECT_FALSE(counts.tap(1000, 70000));
    // The second tap comes 333 ms after the first: 60000 / 333 ≈ 180.2 BPM.
    EXPECT_TRUE(counts.tap(1333, 70333));
    EXPECT_NEAR(counts.settings().bpm, 180.2, 0.1);
    EXPECT_EQ(counts.tempoText(), "180 BPM");
    EXPECT_EQ(counts.countToShow(1000, 40), 0);  // still no one

    counts.markOne(2000);
    EXPECT_EQ(counts.countToShow(2000, 40), 1);
    // A 40 ms frame at 1960 shows 8, the count just before the one at 2000.
    EXPECT_EQ(counts.countToShow(1960, 40), 8);
    // 2150 lies 150 ms after 2000 but 183 ms before 2333, so it snaps back to 2000.
    EXPECT_EQ(counts.snapped(2150), 2000);

    // A frame forward, then two back.
    EXPECT_TRUE(counts.moveOne(1, 40));
    // The one moves by whole frames: 2000 + 40 = 2040, then 2040 − 2 × 40 = 1960.
    EXPECT_EQ(counts.settings().one, 2040);
    EXPECT_TRUE(counts.moveOne(-2, 40));
    EXPECT_EQ(counts.settings().one, 1960);

    counts.setCountsShown(false);
    EXPECT_EQ(counts.countToShow(1960, 40), 0);
    EXPECT_FALSE(counts.countsIn());
    counts.setCountIn(true);
    EXPECT_TRUE(counts.countsIn());
}

TEST(BeatCountsTest, AOneWithoutATempoStaysInTheLesson) {
    BeatCounts counts;
    EXPECT_FALSE(counts.moveOne(-1, 40));  // no one to move
    counts.markOne(20);
    EXPECT_TRUE(counts.moveOne(-1, 40));
    // 20 − 40 would give −20, so the one is held at 0.
    EXPECT_EQ(counts.settings().one, 0);
    EXPECT_FALSE(counts.countsIn());
}

TEST(BeatCountsTest, ANewLessonsSettingsEndTheTapping) {
    BeatCounts counts;
    counts.tap(1000, 70000);
    counts.setSettings({120, 500, true, true});
    // New settings clear the taps, so the next tap is a first tap again.
    EXPECT_EQ(counts.taps(), 0);
    // The next tap begins a tapping of its own and leaves the lesson's tempo as it is.
    EXPECT_FALSE(counts.tap(1333, 70333));
    EXPECT_EQ(counts.settings().bpm, 120);
}

TEST(CountInSoundsTest, WritesOneFilePerIntervalOnce) {
    QByteArray voice(200, '\x10');
    CountInSounds sounds({voice, voice, voice, voice}, 8000);
    const CountIn plan = planCountIn(BeatGrid(120, 0), 1.0, 0, -1);  // 500 ms apart
    QString error;
    const QString file = sounds.fileFor(plan, &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    // The plan's four intervals of 500 ms each give 4 × 4000 at the 8000 passed to the
    // constructor.
    EXPECT_EQ(QFileInfo(file).size(), 44 + 2 * 4 * 4000);
    // The same plan returns the same path, and a different speed gives a different file.
    EXPECT_EQ(sounds.fileFor(plan), file);
    const CountIn slower = planCountIn(BeatGrid(120, 0), 0.5, 0, -1);
    EXPECT_NE(sounds.fileFor(slower), file);
    error.clear();
    EXPECT_TRUE(sounds.fileFor(CountIn{}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(CountInSoundsTest, SaysWhichFolderItCannotWriteIn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the folder would be: no folder can be made under it.
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file stands where the folder should be, so nothing can be written and the error
    // names that path.
    CountInSounds sounds({QByteArray(2, 'x'), {}, {}, {}}, 8000, notAFolder);
    QString error;
    EXPECT_TRUE(sounds.fileFor(planCountIn(BeatGrid(120, 0), 1.0, 0, -1), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("plain-file"))) << error.toStdString();
}

}  // namespace
