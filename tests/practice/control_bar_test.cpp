// The practice view's control bar: its layout at the window sizes a dancer uses, its buttons
// and their keys, the seek bar's loop handles and beats, and the times it reads.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include <cstdio>

#include "practice/seek_bar.h"
#include "practice_window_fixture.h"

namespace stepview::testing {
namespace {

using practice::ControlBar;

class ControlBarTest : public PracticeWindowFixture {
protected:
    // The bar's controls that show something, in the bar's coordinates.
    QList<QWidget*> controls() const {
        QList<QWidget*> shown;
        for (QWidget* child : view->controlBar()->findChildren<QWidget*>()) {
            if (child->isVisible() &&
                (qobject_cast<QToolButton*>(child) || qobject_cast<QLabel*>(child) ||
                 qobject_cast<QLineEdit*>(child) || qobject_cast<practice::SeekBar*>(child)))
                shown << child;
        }
        return shown;
    }

    QList<QRect> places() const {
        QList<QRect> at;
        for (QWidget* w : controls()) at << w->geometry();
        return at;
    }

    // The rows of a control's light text in a grab of the view, from the highest to the
    // lowest.
    int inkHeight(const QImage& shot, QWidget* control) const {
        const QRect place(control->mapTo(view, QPoint(0, 0)), control->size());
        int top = -1, bottom = -1;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (qGray(shot.pixel(x, y)) > 160) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    }

    // Why a control's text does not fit it; empty when it does.
    static QString cut(QWidget* w) {
        if (auto* button = qobject_cast<QToolButton*>(w)) {
            const QSize needs = button->sizeHint();
            if (needs.width() > button->width() || needs.height() > button->height())
                return QStringLiteral("button \"%1\" needs %2x%3, has %4x%5")
                    .arg(button->text())
                    .arg(needs.width())
                    .arg(needs.height())
                    .arg(button->width())
                    .arg(button->height());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            const QFontMetrics metrics(label->font());
            if (metrics.horizontalAdvance(label->text()) > label->contentsRect().width() ||
                metrics.height() > label->contentsRect().height())
                return QStringLiteral("label \"%1\" is cut").arg(label->text());
        }
        return {};
    }
};

TEST_F(ControlBarTest, AtEachWindowSizeTheBarReadsWholeAndNothingMovesBetweenStates) {
    ControlBar::State quiet;
    quiet.duration = 6000;
    ControlBar::State busy;
    busy.playing = true;
    busy.position = 3'600'000 - 1;
    busy.duration = 3'600'000 - 1;
    busy.speed = 0.25;
    busy.mirror = true;
    busy.a = 1'000'000;
    busy.b = 2'000'000;
    busy.loopOn = true;
    busy.gapSeconds = 4;
    busy.trainer = true;
    busy.playedMs = 600 * 60'000;
    busy.loops = 1234;
    busy.bpm = 180;
    busy.one = 400;
    busy.counts = false;
    busy.countIn = true;
    busy.fullScreen = true;

    const struct {
        QSize size;
        int textAtLeast;  // pixels, "Play" from the top of its P to the foot of its y
    } cases[] = {{{1024, 768}, 12}, {{1920, 1080}, 24}, {{3840, 2160}, 40}};
    open();
    // Paused on a frame, with a loop and a tempo, as a dancer has it.
    press(Qt::Key_Space);
    view->counts()->setTempo(120);
    engine->showFrame(1000);
    press(Qt::Key_1);
    press(Qt::Key_A);
    engine->showFrame(3000);
    press(Qt::Key_B);
    press(Qt::Key_L);
    ControlBar* bar = view->controlBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height());
        view->resize(c.size);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->size(), c.size);
        engine->showFrame(2500);  // the view shows its own state again
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->videoView()->notice().isEmpty(); }, 5000));
        const QImage shot = view->grab().toImage();
        QDir().mkpath(STEPVIEW_ARTIFACTS_DIR);
        shot.save(QStringLiteral(STEPVIEW_ARTIFACTS_DIR "/practice-bar-%1x%2.png")
                      .arg(c.size.width())
                      .arg(c.size.height()));
        const int textHeight = inkHeight(shot, bar->playButton());
        EXPECT_GE(textHeight, c.textAtLeast);
        std::printf("  %dx%d: text %d px high (\"Play\"), font %d px\n", c.size.width(),
                    c.size.height(), textHeight, bar->textPixelSize());
        // The bar below the picture, across the window.
        EXPECT_EQ(bar->geometry().bottom(), view->height() - 1);
        EXPECT_EQ(bar->width(), view->width());
        EXPECT_LE(view->videoView()->geometry().bottom(), bar->geometry().top() - 1);
        // The seek bar is what a dancer aims at: it keeps a good part of its row.
        EXPECT_GE(bar->seekBar()->width(), bar->width() / 3);

        QList<QRect> first;
        for (const ControlBar::State& state : {quiet, busy, quiet}) {
            bar->showState(state);
            QCoreApplication::processEvents();
            const QList<QWidget*> shown = controls();
            for (int i = 0; i < shown.size(); ++i) {
                EXPECT_TRUE(bar->rect().contains(shown[i]->geometry()))
                    << shown[i]->metaObject()->className() << " leaves the bar";
                EXPECT_EQ(cut(shown[i]), QString()) << cut(shown[i]).toStdString();
                for (int j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shown[i]->metaObject()->className() << " over "
                        << shown[j]->metaObject()->className();
            }
            if (first.isEmpty()) {
                first = places();
            } else {
                EXPECT_EQ(places(), first) << "a control moved when the state changed";
            }
        }
    }
}

// Each button names its key in its tooltip, and that key does what the button does.
TEST_F(ControlBarTest, EachButtonsTooltipNamesItsKey) {
    open();
    const QRegularExpression keyInTip(QStringLiteral("\\(([^ ,;)]+|,)[,;)]"));
    for (const ControlBar::Button& b : view->controlBar()->buttons()) {
        const QString tip = b.button->toolTip();
        SCOPED_TRACE(tip.toStdString());
        const QRegularExpressionMatch match = keyInTip.match(tip);
        ASSERT_TRUE(match.hasMatch());
        const QString name = match.captured(1);
        const QKeyCombination keys = name == QStringLiteral(",")
                                         ? QKeyCombination(Qt::Key_Comma)
                                         : QKeySequence::fromString(name)[0];
        EXPECT_EQ(practice::actionFor(keys.key(), keys.keyboardModifiers()), b.action)
            << name.toStdString();
    }
    EXPECT_FALSE(view->controlBar()->tempoField()->toolTip().isEmpty());
}

TEST_F(ControlBarTest, TimesAreRoundedToTheTenth) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{12567, "0:12.6"}, {12549, "0:12.5"}, {12550, "0:12.6"},
                 {59960, "1:00.0"}, {0, "0:00.0"},     {-1, "-:--.-"}};
    for (const auto& c : cases) EXPECT_EQ(practice::clockText(c.ms), c.text) << c.ms;
}

// The loop's handles: A to the left of its mark, B to the right, neither under the play
// handle; a drag of one moves that mark and never past the other.
TEST_F(ControlBarTest, TheLoopsHandlesShowBesideThePlayHandleAndDragTheirMarks) {
    open();
    view->resize(1024, 768);
    QCoreApplication::processEvents();
    engine->showFrame(3000);
    press(Qt::Key_Space);  // paused at 3000
    engine->showFrame(1000);
    press(Qt::Key_A);
    engine->showFrame(3000);
    press(Qt::Key_B);
    practice::SeekBar* seek = view->controlBar()->seekBar();
    const QRect a = seek->handleOf(false), b = seek->handleOf(true);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_FALSE(b.intersects(seek->playHandle())) << "B hides under the play handle";
    EXPECT_LE(a.right(), seek->xOf(1000));
    EXPECT_GE(b.left(), seek->xOf(3000));

    engine->clearLog();
    const auto drag = [&](QPoint from, int toX) {
        QTest::mousePress(seek, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(seek, QPoint(toX, from.y()));
        QTest::mouseRelease(seek, Qt::LeftButton, Qt::NoModifier, QPoint(toX, from.y()));
    };
    drag(b.center(), seek->xOf(4500));
    EXPECT_NEAR(view->loop().b(), 4500, 6000 / seek->width() + 1);
    // A dragged past B stops before it: B stays.
    drag(seek->handleOf(false).center(), seek->xOf(5500));
    EXPECT_LT(view->loop().a(), view->loop().b());
    EXPECT_GE(view->loop().b(), 4400);
    EXPECT_TRUE(engine->log.filter("seek").isEmpty()) << engine->log.join(", ").toStdString();
}

TEST_F(ControlBarTest, TheBeatsShowAsTicksOnTheSeekBarTheOnesStronger) {
    open();
    view->resize(1920, 1080);
    QCoreApplication::processEvents();
    practice::SeekBar* seek = view->controlBar()->seekBar();
    EXPECT_TRUE(seek->ticks().isEmpty());
    view->counts()->setSettings({120, 250, true, false});  // a beat each 500 ms, the 1 at 250
    view->act(practice::Action::Mirror);                   // any refresh
    const QList<practice::SeekBar::Tick> ticks = seek->ticks();
    // 6 s: beats at 250, 750, ... 5750; ones at 250 and 4250.
    ASSERT_EQ(ticks.size(), 12);
    QList<int> ones;
    for (const auto& tick : ticks)
        if (tick.one) ones << tick.x;
    EXPECT_EQ(ones, (QList<int>{seek->xOf(250), seek->xOf(4250)}));
}

}  // namespace
}  // namespace stepview::testing
