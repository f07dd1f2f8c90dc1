// Zoom and pan in the practice view: the keys, the mouse and the overview, with the scripted
// media engine, whose frames are red on the left half and blue on the right.
#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>

#include "practice/zoom_indicator.h"
#include "tests/practice/practice_window_fixture.h"

namespace stepview::testing {
namespace {

class PracticeZoomTest : public PracticeWindowFixture {
protected:
    // Paused on a frame, the window at a size of its own.
    void openPaused() {
        open();
        view->resize(1000, 700);
        engine->showFrame(2000);
        press(Qt::Key_Space);
        engine->clearLog();
        video = view->videoView();
    }

    // The colour a share of the way across the picture, halfway down.
    QColor across(double share) {
        const QImage shot = video->grab().toImage();
        const QRect frame = video->frameRect();
        return shot.pixelColor(frame.left() + int(frame.width() * share), frame.center().y());
    }

    // A drag with the left button by (dx, dy) from the picture's centre, in steps.
    void drag(QPoint by) {
        const QPoint from = video->frameRect().center();
        QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) QTest::mouseMove(video, from + by * i / 8);
        QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, from + by);
    }

    void ctrlWheel(QPoint at, int delta) {
        QWheelEvent event(at, video->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(video, &event);
    }

    // What the engine was asked once a click has had time to count as one.
    QStringList askedAfterClickTime() {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
        return engine->log;
    }

    QRectF shown() const { return video->zoom().shown(); }
    QString barZoom() const {
        const practice::ZoomIndicator* indicator = view->controlBar()->zoomIndicator();
        return indicator->isVisible() ? indicator->text() : QString();
    }

    practice::VideoView* video = nullptr;
};

TEST_F(PracticeZoomTest, TheKeysZoomAboutTheCentreAndTheBarShowsTheZoom) {
    openPaused();
    const QRect picture = video->frameRect();
    EXPECT_EQ(barZoom(), QString());
    const struct {
        const char* name;
        int key;
        double factor;
        QString bar;
    } cases[] = {
        {"+", Qt::Key_Plus, 1.19, "1.2\u00d7"},       {"= too", Qt::Key_Equal, 1.41, "1.4\u00d7"},
        {"+", Qt::Key_Plus, 1.68, "1.7\u00d7"},       {"+", Qt::Key_Plus, 2.0, "2.0\u00d7"},
        {"-", Qt::Key_Minus, 1.68, "1.7\u00d7"},      {"0: the whole picture", Qt::Key_0, 1, ""},
        {"Z: the feet", Qt::Key_Z, 2.0, "2.0\u00d7"}, {"Z again: back", Qt::Key_Z, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key);
        EXPECT_NEAR(video->zoom().factor(), c.factor, 0.005);
        EXPECT_EQ(barZoom(), c.bar);
        // About the centre; the picture's place and the overlays' stay as they are.
        if (!video->zoom().feetOn()) {
            EXPECT_EQ(video->zoom().centre(), QPointF(0.5, 0.5));
        }
        EXPECT_EQ(video->frameRect(), picture);
    }
    // The feet: the lower half of the frame at 2x, left and right of the middle: red, blue.
    press(Qt::Key_Z);
    EXPECT_EQ(shown(), QRectF(0.25, 0.5, 0.5, 0.5));
    EXPECT_EQ(across(0.1), QColor(Qt::red));
    EXPECT_EQ(across(0.9), QColor(Qt::blue));
    // Nothing was asked of the engine.
    EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join(", ").toStdString();
}

TEST_F(PracticeZoomTest, ADragPansTheWayThePointerGoesMirroredOrNotAndIsNoClick) {
    openPaused();
    // At 1x a drag moves nothing, and its press and release are a click, as before.
    const QPoint right(video->frameRect().width() / 2, 0);
    drag(right);
    EXPECT_EQ(shown(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(askedAfterClickTime(), QStringList{"play"});
    press(Qt::Key_Space);
    engine->clearLog();

    press(Qt::Key_Z);
    const struct {
        const char* name;
        bool mirrored;
        QPoint by;
        QColor left, right;  // a tenth in from the picture's edges
    } cases[] = {
        // The picture moves right: the frame's left half shows, all red.
        {"right", false, right, Qt::red, Qt::red},
        {"left", false, -right * 2, Qt::blue, Qt::blue},
        // Mirrored, the picture moving right shows the frame's right half, all blue.
        {"left, mirrored", true, -right * 2, Qt::red, Qt::red},
        {"right, mirrored", true, right * 2, Qt::blue, Qt::blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (view->mirrored() != c.mirrored) press(Qt::Key_M);
        drag(c.by);
        EXPECT_EQ(across(0.1), c.left);
        EXPECT_EQ(across(0.9), c.right);
        // The feet view stays at the bottom edge.
        EXPECT_DOUBLE_EQ(shown().bottom(), 1.0);
    }
    drag(QPoint(0, video->frameRect().height()));
    // At the top edge, to the rounding of the pixels into shares of the frame.
    EXPECT_NEAR(shown().top(), 0.0, 1e-9);
    // None of the drags was a click: nothing played.
    EXPECT_TRUE(askedAfterClickTime().isEmpty()) << engine->log.join(", ").toStdString();

    // A click without a drag still plays; a double-click still goes full screen.
    QTest::mouseClick(video, Qt::LeftButton, Qt::NoModifier, video->frameRect().center());
    EXPECT_EQ(askedAfterClickTime(), QStringList{"play"});
    const QRectF before = shown();
    QTest::mouseDClick(video, Qt::LeftButton, Qt::NoModifier, video->frameRect().center());
    QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, video->frameRect().center());
    EXPECT_TRUE(view->isFullScreen());
    // Full screen shows the same part of the frame.
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(askedAfterClickTime(), QStringList{"play"});
}

TEST_F(PracticeZoomTest, CtrlAndTheWheelZoomAboutThePointerThePlainWheelStillStepsFrames) {
    openPaused();
    const QRect picture = video->frameRect();
    const QPoint at = picture.topLeft() + QPoint(picture.width() / 5, picture.height() / 3);
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        if (view->mirrored() != mirrored) press(Qt::Key_M);
        press(Qt::Key_0);
        const practice::Placement placement{QRectF(picture), mirrored};
        const QPointF under = video->zoom().frameAt(at, placement);
        engine->clearLog();
        ctrlWheel(at, 120 * 3);
        ctrlWheel(at, 60);
        ctrlWheel(at, 60);
        EXPECT_NEAR(video->zoom().factor(), 2.0, 1e-9);
        const QPointF still = video->zoom().frameAt(at, placement);
        EXPECT_NEAR(still.x(), under.x(), 1e-9);
        EXPECT_NEAR(still.y(), under.y(), 1e-9);
        EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join(", ").toStdString();
    }
    QWheelEvent plain(picture.center(), video->mapToGlobal(picture.center()), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(video, &plain);
    EXPECT_EQ(engine->log, QStringList{"step 1"});
    EXPECT_NEAR(video->zoom().factor(), 2.0, 1e-9);
}

TEST_F(PracticeZoomTest, TheOverviewShowsTheWholeFrameAndMovesTheView) {
    openPaused();
    EXPECT_TRUE(video->overviewRect().isEmpty());
    for (int i = 0; i < 8; ++i) press(Qt::Key_Plus);  // 4x
    const QRect box = video->overviewRect();
    const QRect picture = video->frameRect();
    ASSERT_FALSE(box.isEmpty());
    // In the picture's left part, clear of the counts in its top-right corner.
    EXPECT_TRUE(picture.contains(box));
    EXPECT_LT(box.right(), picture.center().x());
    EXPECT_LT(box.width(), picture.width() / 4);
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        if (view->mirrored() != mirrored) press(Qt::Key_M);
        // The whole frame, not zoomed: red and blue halves, swapped when mirrored.
        const QImage shot = video->grab().toImage();
        const QColor left = shot.pixelColor(box.left() + box.width() / 8, box.bottom() - 2);
        const QColor right = shot.pixelColor(box.right() - box.width() / 8, box.bottom() - 2);
        EXPECT_EQ(left, QColor(mirrored ? Qt::blue : Qt::red));
        EXPECT_EQ(right, QColor(mirrored ? Qt::red : Qt::blue));
        // A click near its left edge shows that edge of the picture; a drag follows.
        engine->clearLog();
        const QPoint nearLeft(box.left() + 2, box.center().y());
        QTest::mouseClick(video, Qt::LeftButton, Qt::NoModifier, nearLeft);
        EXPECT_EQ(across(0.05), QColor(mirrored ? Qt::blue : Qt::red));
        EXPECT_DOUBLE_EQ(mirrored ? shown().right() : shown().left(), mirrored ? 1.0 : 0.0);
        QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, nearLeft);
        QTest::mouseMove(video, box.center());
        EXPECT_NEAR(video->zoom().centre().x(), 0.5, 0.01);
        EXPECT_NEAR(video->zoom().centre().y(), 0.5, 0.01);
        QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, box.center());
        // Neither is a click on the picture.
        EXPECT_TRUE(askedAfterClickTime().isEmpty()) << engine->log.join(", ").toStdString();
    }
}

TEST_F(PracticeZoomTest, TheZoomAndItsCentreComeBackAfterARestart) {
    openPaused();
    press(Qt::Key_Z);
    drag(QPoint(video->frameRect().width() / 8, 0));
    press(Qt::Key_Plus);
    const double factor = video->zoom().factor();
    const QPointF centre = video->zoom().centre();
    closeView();
    EXPECT_NEAR(lessonOnDisk("B-12").value("zoom").toDouble(), factor, 1e-9);

    open();
    EXPECT_NEAR(view->videoView()->zoom().factor(), factor, 1e-9);
    EXPECT_NEAR(view->videoView()->zoom().centre().x(), centre.x(), 1e-9);
    EXPECT_NEAR(view->videoView()->zoom().centre().y(), centre.y(), 1e-9);
    EXPECT_EQ(view->controlBar()->zoomIndicator()->text(), QStringLiteral("2.4\u00d7"));
    // Another lesson has its own: the whole picture.
    press(Qt::Key_PageDown);
    EXPECT_FALSE(view->videoView()->zoom().zoomed());
}

}  // namespace
}  // namespace stepview::testing
