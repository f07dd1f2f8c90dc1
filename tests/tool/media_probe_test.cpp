#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "media/frame_grab.h"
#include "media/media_probe.h"

using stepview::media::MediaProbe;
using stepview::media::VideoFacts;

namespace {

QString media(const char* name) {
    return QStringLiteral(STEPVIEW_TOOL_MEDIA "/") + QLatin1String(name);
}

QString uriOf(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

// A video given no picture is decoded once for its facts and its frame: the facts are the
// discoverer's, the frame the one at a third of the video.
TEST(MediaProbeTest, OneDecodingTellsWhatTheDiscovererTellsAndTakesTheFrameAtAThird) {
    MediaProbe probe;
    // A seek in an MPEG program stream lands on the I-frame before it, here the first frame.
    const struct {
        const char* name;
        bool seeksToTheFrame;
    } videos[] = {{"lesson.mpg", false}, {"lesson.mp4", true}, {"lesson.webm", true}};
    for (const auto& [name, seeksToTheFrame] : videos) {
        SCOPED_TRACE(name);
        const QString path = media(name);
        const VideoFacts discovered = probe.probeVideo(path);
        ASSERT_EQ(discovered.problem, QString());
        QImage frame;
        QString frameProblem;
        const VideoFacts facts = probe.probeVideoWithFrame(path, &frame, &frameProblem);
        EXPECT_EQ(facts.problem, QString());
        EXPECT_EQ(facts.durationMs, discovered.durationMs);
        EXPECT_EQ(facts.width, discovered.width);
        EXPECT_EQ(facts.height, discovered.height);
        EXPECT_EQ(facts.codec, discovered.codec);
        EXPECT_EQ(facts.container, discovered.container);
        EXPECT_EQ(facts.hasSound, discovered.hasSound);
        ASSERT_FALSE(frame.isNull()) << frameProblem.toStdString();
        EXPECT_EQ(frame.size(), QSize(64, 48));

        QString problem;
        const QImage third = probe.frameAt(path, discovered.durationMs / 3, &problem);
        ASSERT_FALSE(third.isNull()) << problem.toStdString();
        EXPECT_EQ(frame, third);
        if (seeksToTheFrame) {
            EXPECT_NE(frame, probe.frameAt(path, 0, &problem));
        }

        // Taken by the one decoding, not by the discoverer and a second decoding after it.
        const stepview::media::FrameGrab grab = stepview::media::grabFrame(uriOf(path), -1, 30);
        EXPECT_TRUE(grab.plain) << grab.problem.toStdString();
        EXPECT_EQ(grab.image, frame);
    }
}

// One grabber serves file after file, whatever the file before held: each file's result is
// the one a grabber of its own gives it.
TEST(MediaProbeTest, AGrabberOfManyFilesTellsWhatOneOfItsOwnTells) {
    MediaProbe start;  // starts GStreamer
    stepview::media::FrameGrabber grabber;
    const char* files[] = {"lesson.mp4",  "sound.mpg",  "lesson.mpg",  "notes.txt",
                           "lesson.webm", "lesson.mp4", "picture.png", "wide-pixels.mp4"};
    for (const qint64 positionMs : {qint64(-1), qint64(0)}) {
        for (const char* name : files) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(positionMs));
            const QString uri = uriOf(media(name));
            const stepview::media::FrameGrab own = stepview::media::grabFrame(uri, positionMs, 30);
            const stepview::media::FrameGrab shared = grabber.grab(uri, positionMs, 30);
            EXPECT_EQ(shared.image, own.image);
            EXPECT_EQ(shared.problem, own.problem);
            EXPECT_EQ(shared.plain, own.plain);
            EXPECT_EQ(shared.durationMs, own.durationMs);
            EXPECT_EQ(QSize(shared.width, shared.height), QSize(own.width, own.height));
            EXPECT_EQ(shared.codec, own.codec);
            EXPECT_EQ(shared.container, own.container);
            EXPECT_EQ(shared.hasSound, own.hasSound);
        }
    }
}

// A frame has the colours of the video whatever layout its decoder gives it in.
TEST(MediaProbeTest, AFrameHasTheVideosColours) {
    MediaProbe probe;
    for (const char* name : {"orange-420.mp4", "orange-422.mp4", "orange-444.mp4"}) {
        SCOPED_TRACE(name);
        QImage frame;
        QString problem;
        ASSERT_EQ(probe.probeVideoWithFrame(media(name), &frame, &problem).problem, QString());
        ASSERT_EQ(frame.size(), QSize(64, 48)) << problem.toStdString();
        for (const QPoint at : {QPoint(0, 0), QPoint(32, 24), QPoint(63, 47)}) {
            const QColor colour = frame.pixelColor(at);
            EXPECT_NEAR(colour.red(), 255, 8) << at.x() << ',' << at.y();
            EXPECT_NEAR(colour.green(), 128, 8) << at.x() << ',' << at.y();
            EXPECT_NEAR(colour.blue(), 0, 8) << at.x() << ',' << at.y();
        }
    }
}

// A frame is shown with square pixels, as the viewer shows the video.
TEST(MediaProbeTest, AFrameOfWidePixelsIsMadeWide) {
    MediaProbe probe;
    QImage frame;
    QString problem;
    const VideoFacts facts = probe.probeVideoWithFrame(media("wide-pixels.mp4"), &frame, &problem);
    EXPECT_EQ(facts.problem, QString());
    EXPECT_EQ(QSize(facts.width, facts.height), QSize(64, 48));
    EXPECT_EQ(frame.size(), QSize(128, 48)) << problem.toStdString();
}

TEST(MediaProbeTest, WhatIsNoVideoIsRefusedWithTheDiscoverersReason) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile empty(folder.filePath(QStringLiteral("empty.mpg")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.mpg")));

    MediaProbe probe;
    const QString cases[] = {media("sound.mpg"),
                             media("picture.jpg"),
                             media("picture.png"),
                             media("notes.txt"),
                             empty.fileName(),
                             folder.filePath(QStringLiteral("folder.mpg")),
                             folder.filePath(QStringLiteral("missing.mpg"))};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const QString refusal = probe.probeVideo(path).problem;
        EXPECT_FALSE(refusal.isEmpty());
        QImage frame;
        QString frameProblem;
        EXPECT_EQ(probe.probeVideoWithFrame(path, &frame, &frameProblem).problem, refusal);
        EXPECT_TRUE(frame.isNull());
    }
}

// A frame taken for a picture is at most 1920 on a side, its shape kept: a huge video's
// frame would make a picture too large to be read back.
TEST(MediaProbeTest, AFrameLargerThanAPictureIsScaledDown) {
    MediaProbe probe;
    const struct {
        const char* name;
        QSize frame;
    } cases[] = {
        {"wide-pixels.mp4", {128, 48}},          // small: only its pixels made square
        {"large-wide-pixels.mp4", {1920, 240}},  // 1280×320, shown 2560×320
        {"large-tall.mp4", {384, 1920}},         // 400×2000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage frame;
        QString problem;
        ASSERT_EQ(probe.probeVideoWithFrame(media(c.name), &frame, &problem).problem, QString());
        EXPECT_EQ(frame.size(), c.frame) << problem.toStdString();
        EXPECT_EQ(probe.frameAt(media(c.name), 0, &problem).size(), c.frame);
    }
}

// A file that keeps GStreamer busy: an MPEG program stream of a second followed by 50 GiB of
// nothing (a sparse file), which the demuxer reads through looking for its end.
class SlowFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        QFile::copy(media("lesson.mpg"), path_);
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(50) << 30));
    }
    QTemporaryDir folder_;
    const QString path_ = folder_.filePath(QStringLiteral("endless.mpg"));
};

// A stop asked for while GStreamer works on a file ends the work at once, whichever way the
// file is probed.
TEST_F(SlowFileTest, AStopEndsTheProbe) {
    MediaProbe probe;
    for (const bool withFrame : {false, true}) {
        SCOPED_TRACE(withFrame ? "with a frame" : "facts only");
        int asked = 0;
        // Stops once the probe has asked a few times, that is while it waits.
        const auto keepGoing = [&asked] { return ++asked < 4; };
        QImage frame;
        QString frameProblem;
        const VideoFacts facts =
            withFrame ? probe.probeVideoWithFrame(path_, &frame, &frameProblem, keepGoing)
                      : probe.probeVideo(path_, keepGoing);
        EXPECT_TRUE(facts.stopped);
        EXPECT_EQ(facts.problem, QStringLiteral("stopped"));
        EXPECT_TRUE(frame.isNull());
    }
    // The probe serves the next file as ever.
    EXPECT_EQ(probe.probeVideo(media("lesson.mp4")).problem, QString());
}

// A file GStreamer finds no answer for in time is refused once, with its size and the kind
// its beginning reads as.
TEST_F(SlowFileTest, NoAnswerInTimeSaysTheSizeAndWhatWasFound) {
    MediaProbe probe(1);
    const QString expected = QStringLiteral(
        "not a video: GStreamer found no answer in 1 s (a file of 50.0 GiB; it begins as "
        "MPEG-1 System Stream, but no video could be found in it in time)");
    EXPECT_EQ(probe.probeVideo(path_).problem, expected);
    QImage frame;
    QString frameProblem;
    EXPECT_EQ(probe.probeVideoWithFrame(path_, &frame, &frameProblem).problem, expected);
}

// A file with sound only ends the frame's decoding as soon as its streams are known.
TEST(MediaProbeTest, NoFrameIsWaitedForFromSoundOnly) {
    MediaProbe probe;
    QString problem;
    EXPECT_TRUE(probe.frameAt(media("sound.mpg"), 0, &problem).isNull());
    EXPECT_EQ(problem, QStringLiteral("no video stream"));
}

}  // namespace
