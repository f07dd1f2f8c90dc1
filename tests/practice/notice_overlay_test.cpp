// The practice view's notices: at the top of the picture, one at a time, passing ones gone
// after a moment, long ones wrapped whole.
#include "practice/notice_overlay.h"
#include "practice_window_fixture.h"

namespace stepview::testing {
namespace {

using practice::NoticeOverlay;

// Adds nothing of its own; open(), press(), view and engine come from PracticeWindowFixture.
class NoticeOverlayTest : public PracticeWindowFixture {};

TEST_F(NoticeOverlayTest, WhatAKeyDidShowsAtTheTopOfThePictureAloneAndFades) {
    open();
    view->resize(1024, 768);
    // Lets the resize take effect before frameRect is read, so the picture's rectangle fits the
    // 1024x768 window.
    QCoreApplication::processEvents();
    practice::VideoView* video = view->videoView();
    // Showing a frame gives the video a picture; without one frameRect could be empty and the
    // checks below would mean nothing.
    engine->showFrame(1000);
    const QRect picture = video->frameRect();
    ASSERT_FALSE(picture.isEmpty());

    press(Qt::Key_C);
    press(Qt::Key_K);
    // The second takes the first one's place: one notice at a time.
    EXPECT_EQ(video->notice(), "Count-in on: tap the tempo (T) and mark the 1 (1)");
    // Measures the box with the font that fontFor derives from the notice area and the widget's
    // font.
    const QRect box = video->notices()->boxIn(
        video->noticeArea(), NoticeOverlay::fontFor(video->noticeArea(), video->font()));
    EXPECT_GE(box.top(), picture.top());
    // Besides lying inside the picture, the box must end within the picture's top quarter.
    EXPECT_LT(box.bottom(), picture.top() + picture.height() / 4) << "the notice is on the feet";
    EXPECT_TRUE(picture.contains(box));
    // Polls for up to 5 s: a passing notice must clear itself with no further key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->notice().isEmpty(); }, 5000));

    // A lasting notice (what failed) comes back once a passing one has gone.
    video->setNotice("Cannot play B-12: no video stream");
    press(Qt::Key_C);
    EXPECT_EQ(video->notice(), "Counts on: tap the tempo (T) and mark the 1 (1)");
    // Once the passing notice has faded, the lasting one set before it is shown again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return video->notice() == "Cannot play B-12: no video stream"; }, 5000));
}

TEST_F(NoticeOverlayTest, ALongNoticeWrapsWholeAndItsReasonIsNeverCut) {
    const QString path =
        "/home/dancer/a-library-kept-in-a-rather-deep-folder/of-lessons/for-the-studio/cvglim/wd/"
        "practice.json";
    const QString reason = "practice settings start afresh";
    const struct {
        const char* what;
        QString text;
        QSize area;
    } cases[] = {
        {"path and reason at 1024x768",
         "Cannot read " + path + ": not JSON; " + reason,
         {1024, 700}},
        {"the same on a small window", "Cannot read " + path + ": not JSON; " + reason, {320, 200}},
        {"a short one", "Counts off", {1024, 700}},
    };
    QFont base;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh overlay per case, so no notice from an earlier case is left in it.
        NoticeOverlay notices;
        notices.setLasting(c.text);
        const QRect area(QPoint(0, 0), c.area);
        const QFont font = NoticeOverlay::fontFor(area, base);
        const QRect box = notices.boxIn(area, font);
        EXPECT_TRUE(area.contains(box));
        const QStringList lines = notices.lines(area, font);
        // With spaces dropped, the joined lines equal the text: wrapping may break at or drop
        // spaces, but loses no other character.
        EXPECT_EQ(lines.join(QString()).remove(' '), QString(c.text).remove(' '));
        const QFontMetrics metrics(font);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), box.width()) << line.toStdString();
        // The text's last eight characters end the last line, so the reason at the end of a long
        // notice is never cut off.
        EXPECT_TRUE(lines.last().endsWith(c.text.right(8)));
    }
}

}  // namespace
}  // namespace stepview::testing
