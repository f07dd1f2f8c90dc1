// Figures of the practice view's speed, printed only, medians over interleaved rounds:
//  - Ctrl+P in the viewer to the first frame of the lesson painted in the view, against a
//    plain window of the same size that shows the first frame the same media engine decodes
//    (GstMediaEngine, linked in, as the programs load it from their media module);
//  - each key's effect on screen: from the key to the first paint that shows it reaching the
//    display (the bar's speed, the mirrored frame, the paused play button, the stepped
//    frame, the window at the screen's size, the feet view, the bar's switches for the loop,
//    gap, trainer, counts and count-in, the tempo field for Shift+T and Ctrl+T, the seek
//    bar for A, B and the one, a tap's notice, the keys shown by ? and hidden by Esc);
//  - a drag of A's handle on the seek bar: each move to the first paint that shows it;
//  - a pan by a drag at 60 pointer events a second while the lesson plays, zoomed to the
//    feet: the frames the engine hands over against those painted, beside the same at 1x
//    without a pan, and each move to the first paint that shows it.
// Keys are sent in the process (QTest); a paint counts once the window's picture has been
// handed to the X server.
//
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_practice_view_speed [--rounds N]
// It starts openbox on the display for full screen (bash scripts/setup.sh bench installs it).
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/screens.h"
#include "bench/practice/practice_bench_support.h"
#include "bench/support/clocks.h"
#include "media/gst_media_engine.h"
#include "platform/testing/recording_services.h"
#include "player/headless_media.h"
#include "player/qt_video_player.h"
#include "practice/control_bar.h"
#include "practice/practice_opener.h"
#include "practice/practice_window.h"
#include "practice/seek_bar.h"
#include "practice/video_view.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "viewer/viewer_screen.h"

using namespace stepview;
using stepview::bench::wallSeconds;

namespace {

constexpr int kLessonSeconds = 30;
constexpr int kShowTimeoutMs = 20000;
constexpr int kKeyTimeoutMs = 5000;

// The plain window: black, the frame scaled to fit at its display shape, centred.
class PlainFrameWindow final : public QWidget {
public:
    void setFrame(const QImage& frame, QSize displaySize) {
        frame_ = frame;
        displaySize_ = displaySize;
        update();
    }
    bool hasFrame() const { return !frame_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (frame_.isNull()) return;
        const QSize shape = displaySize_.isEmpty() ? frame_.size() : displaySize_;
        QRect target(QPoint(), shape.scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame_);
    }

private:
    QImage frame_;
    QSize displaySize_;
};

// Counts the paints of the picture that show a frame not painted before.
class FramePaints final : public QObject {
public:
    explicit FramePaints(practice::VideoView* video) : video_(video) {
        video_->installEventFilter(this);
    }
    ~FramePaints() override { video_->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && video_->frame().cacheKey() != last_) {
            last_ = video_->frame().cacheKey();
            ++count;
        }
        return false;
    }

private:
    practice::VideoView* video_;
    qint64 last_ = 0;
};

struct Figure {
    QString name;
    double targetMs;
    std::vector<double> ms;
    int missed = 0;
    void add(double value) {
        if (value < 0) {
            ++missed;
        } else {
            ms.push_back(value);
        }
    }
};

void printFigure(const Figure& f) {
    const QString missed = f.missed ? QStringLiteral("   NOT SHOWN in %1").arg(f.missed) : "";
    const QString target =
        f.targetMs > 0 ? QStringLiteral("   target <= %1 ms").arg(f.targetMs) : "";
    std::printf("  %-36s median %7.1f ms   max %7.1f ms   n %2zu%s%s\n", qPrintable(f.name),
                bench::median(f.ms), bench::maximum(f.ms), f.ms.size(), qPrintable(missed),
                qPrintable(target));
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    bench::WindowManager windowManager;
    if (!bench::hasOption(argc, argv, "--no-window-manager")) windowManager.start();
    bench::PaintClock app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Speed of the practice view: opening and keys.");
    options.addHelpOption();
    options.addOption({"no-window-manager",
                       "Start no window manager (the display has one; full screen needs one)."});
    options.addOption({"rounds", "Timed rounds (after one untimed round).", "n", "9"});
    options.process(app);
    const int rounds = qMax(1, options.value("rounds").toInt());

    bench::BenchLibrary library;
    QTemporaryDir copies;
    if (!library.valid() || !copies.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    for (const QString& code : {QStringLiteral("A-0"), QStringLiteral("B-12")}) {
        if (!library.makeLesson(code, QSize(640, 480), kLessonSeconds)) return 1;
    }
    library.writeIndex({"A-0", "B-12"});

    media::GstMediaEngine* made = nullptr;
    double madeAt = -1;  // when the latest engine was made
    const player::MediaEngineFactory makeEngine =
        [&, make = bench::benchEngineFactory(copies.path(), &made)] {
            auto engine = make();
            madeAt = wallSeconds();
            return engine;
        };
    platform::testing::RecordingServices doubles;
    Program program{.profile = profile1024(),
                    .os = doubles.services(),
                    .makePlayer = [&](QWidget* w) -> std::unique_ptr<player::VideoPlayer> {
                        return std::make_unique<player::QtVideoPlayer>(
                            w, bench::benchEngineFactory(copies.path()));
                    },
                    .makeMediaEngine = makeEngine};
    Screens screens(program);
    auto& viewer = static_cast<ViewerScreen&>(screens.form(ScreenId::Viewer));
    viewer.showForm();
    if (!QTest::qWaitForWindowExposed(&viewer)) {
        std::fprintf(stderr, "the viewer is not shown\n");
        return 1;
    }
    viewer.lessonList->setListPosition(1);
    auto* opener = viewer.findChild<practice::PracticeOpener*>();
    if (!opener) {
        std::fprintf(stderr, "the viewer has no way into the practice view\n");
        return 1;
    }
    const QRect place = practice::PracticeWindow::openingGeometry(
        QGuiApplication::primaryScreen()->availableGeometry());
    std::printf("practice view: lesson B-12, 640x480 MPEG-1, 25 fps; screen %dx%d, view %dx%d\n",
                QGuiApplication::primaryScreen()->size().width(),
                QGuiApplication::primaryScreen()->size().height(), place.width(), place.height());
    std::printf("before: %s\n", qPrintable(bench::loadAverage()));

    // --- Ctrl+P to the first frame painted, against the plain window ---
    Figure viewOpen{"Ctrl+P to first frame painted", 150, {}};
    Figure plainOpen{"plain window to first frame painted", 0, {}};
    std::vector<double> viewFrame, plainFrame;  // to the first frame handed over
    std::vector<double> viewMade, plainMade;    // to the engine made
    const auto closeView = [&] {
        if (opener->window()) opener->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::runUntil([&] { return opener->window() == nullptr; }, kShowTimeoutMs);
        bench::runFor(200);
    };
    for (int round = 0; round <= rounds; ++round) {
        // The view, from the viewer, on a lesson it remembers nothing of.
        library.forgetPractice();
        viewer.activateWindow();
        viewer.lessonList->setFocus();
        bench::runFor(200);
        app.arm([&](QWidget* painted) {
            practice::PracticeWindow* view = opener->window();
            return view && painted == view->videoView() && !view->videoView()->frame().isNull();
        });
        double firstFrame = -1;
        made = nullptr;
        const double t0 = wallSeconds();
        QTest::keyClick(viewer.lessonList, Qt::Key_P, Qt::ControlModifier);
        if (made)
            made->setFrameWatch([&](qint64) {
                if (firstFrame < 0) firstFrame = wallSeconds();
            });
        const double shown = app.waitShown(kShowTimeoutMs);
        if (round > 0) {
            viewOpen.add(shown < 0 ? -1 : (shown - t0) * 1000);
            if (firstFrame > 0) viewFrame.push_back((firstFrame - t0) * 1000);
            viewMade.push_back((madeAt - t0) * 1000);
        }
        if (made) made->setFrameWatch({});
        closeView();

        // The plain window of the same size, with a frame of the same lesson.
        double plainFirst = -1;
        {
            const double p0 = wallSeconds();
            PlainFrameWindow window;
            window.setGeometry(place);
            std::unique_ptr<player::MediaEngine> engine = makeEngine();
            player::MediaEngine* e = engine.get();
            player::MediaEngine::Callbacks shown;
            shown.frame = [&](const QImage& frame) {
                if (plainFirst < 0) plainFirst = wallSeconds();
                window.setFrame(frame, e->displaySize());
            };
            engine->setCallbacks(shown);
            app.arm([&](QWidget* painted) { return painted == &window && window.hasFrame(); });
            engine->setSource(QUrl::fromLocalFile(library.lessonFile("B-12")));
            engine->play();
            window.show();
            const double plainShown = app.waitShown(kShowTimeoutMs);
            if (round > 0) {
                plainOpen.add(plainShown < 0 ? -1 : (plainShown - p0) * 1000);
                if (plainFirst > 0) plainFrame.push_back((plainFirst - p0) * 1000);
                plainMade.push_back((madeAt - p0) * 1000);
            }
            engine->setCallbacks({});
            engine->stop();
        }
        bench::runFor(200);
    }
    std::printf("opening, %d rounds after one untimed, alternating (%s):\n", rounds,
                qPrintable(bench::loadAverage()));
    printFigure(viewOpen);
    printFigure(plainOpen);
    std::printf("  %-36s median %7.1f ms (view), %7.1f ms (plain)\n", "... to first frame decoded",
                bench::median(viewFrame), bench::median(plainFrame));
    std::printf("  %-36s median %7.1f ms (view), %7.1f ms (plain)\n", "... to the engine made",
                bench::median(viewMade), bench::median(plainMade));
    std::printf("  view / plain: %.2f (target <= 1.30)\n",
                bench::median(viewOpen.ms) / bench::median(plainOpen.ms));

    // --- Each key's effect on screen ---
    library.forgetPractice();
    viewer.lessonList->setFocus();
    app.arm([&](QWidget* painted) {
        practice::PracticeWindow* view = opener->window();
        return view && painted == view->videoView() && !view->videoView()->frame().isNull();
    });
    QTest::keyClick(viewer.lessonList, Qt::Key_P, Qt::ControlModifier);
    practice::PracticeWindow* view = opener->window();
    if (!view || app.waitShown(kShowTimeoutMs) < 0) {
        std::fprintf(stderr, "the practice view shows no frame\n");
        return 1;
    }
    media::GstMediaEngine* engine = made;
    practice::VideoView* video = view->videoView();
    QToolButton* playButton = view->controlBar()->playButton();
    const int screenWidth = view->screen()->size().width();

    // Exact frame steps come from the practice copy, made in the background at the first
    // step: steps are timed once it is in use.
    // The copy is taken up at the move after it is ready.
    for (int tries = 0; tries < 120 && !engine->playedFile().endsWith(".mkv"); ++tries) {
        QTest::keyClick(view, Qt::Key_Period);
        bench::runFor(1000);
    }
    std::printf("keys: frame steps on %s\n", engine->playedFile().endsWith(".mkv")
                                                 ? "the practice copy"
                                                 : "the lesson file (no practice copy)");
    QTest::keyClick(view, Qt::Key_Space);
    bench::runFor(1000);

    const auto timeKey = [&](Qt::Key key, bench::PaintClock::Probe probe) {
        app.arm(std::move(probe));
        const double t0 = wallSeconds();
        QTest::keyClick(view, key);
        const double shown = app.waitShown(kKeyTimeoutMs);
        bench::runFor(300);
        return shown < 0 ? -1 : (shown - t0) * 1000;
    };
    const auto barButton = [&](practice::Action action) -> QWidget* {
        for (const practice::ControlBar::Button& b : view->controlBar()->buttons())
            if (b.action == action) return b.button;
        return nullptr;
    };
    QWidget* speedButton = barButton(practice::Action::NormalSpeed);
    const auto speedIs = [&](double speed) {
        return [&, speed](QWidget* w) {
            return w == speedButton && qAbs(view->loop().speed() - speed) < 1e-6;
        };
    };
    // The bar's control for a key painted after the key.
    const auto painted = [](QWidget* control) {
        return [control](QWidget* w) { return w == control; };
    };
    const auto mirrorIs = [&](bool on) {
        return [&, on](QWidget* w) { return w == video && video->mirrored() == on; };
    };
    const auto newFrame = [&] {
        const qint64 before = video->frame().cacheKey();
        return
            [&, before](QWidget* w) { return w == video && video->frame().cacheKey() != before; };
    };
    const auto fullScreenIs = [&](bool on) {
        return [&, on](QWidget* w) {
            return w == video && view->isFullScreen() == on &&
                   (video->width() == screenWidth) == on;
        };
    };
    Figure faster{"] speed +0.05 (bar)", 100, {}}, slower{"[ speed -0.05 (bar)", 100, {}};
    struct BarKey {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* control;
        Figure figure;
    };
    QWidget* tempoField = view->controlBar()->tempoField();
    BarKey barKeys[] = {
        {Qt::Key_L, Qt::NoModifier, barButton(practice::Action::Loop), {"L loop (bar)", 100, {}}},
        {Qt::Key_G, Qt::NoModifier, barButton(practice::Action::Gap), {"G gap (bar)", 100, {}}},
        {Qt::Key_R,
         Qt::NoModifier,
         barButton(practice::Action::Trainer),
         {"R trainer (bar)", 100, {}}},
        {Qt::Key_C,
         Qt::NoModifier,
         barButton(practice::Action::Counts),
         {"C counts (bar)", 100, {}}},
        {Qt::Key_K,
         Qt::NoModifier,
         barButton(practice::Action::CountIn),
         {"K count-in (bar)", 100, {}}},
        {Qt::Key_T, Qt::ShiftModifier, tempoField, {"Shift+T tempo +1 (bar)", 100, {}}},
        {Qt::Key_T, Qt::ControlModifier, tempoField, {"Ctrl+T tempo -1 (bar)", 100, {}}},
    };
    view->counts()->setTempo(120);
    Figure mirrorOn{"M mirror on", 150, {}}, mirrorOff{"M mirror off", 150, {}};
    Figure pause{"Space pause (play button)", 150, {}}, resume{"Space play (next frame)", 150, {}};
    Figure stepOn{". frame forward", 150, {}}, stepBack{", frame back", 150, {}};
    Figure fullOn{"F full screen", 200, {}}, fullOff{"F full screen off", 200, {}};
    Figure feetOn{"Z the feet (2x, bottom)", 50, {}}, feetOff{"Z again: as before", 50, {}};
    const auto feetAre = [&](bool on) {
        return [&, on](QWidget* w) { return w == video && video->zoom().feetOn() == on; };
    };
    // The seek bar once it shows a mark's handle, or the beats, other than they were.
    practice::SeekBar* seekBar = view->controlBar()->seekBar();
    const auto handleMoved = [&](bool b) {
        const QRect before = seekBar->handleOf(b);
        return
            [&, b, before](QWidget* w) { return w == seekBar && seekBar->handleOf(b) != before; };
    };
    const auto ticksMoved = [&] {
        const QList<practice::SeekBar::Tick> before = seekBar->ticks();
        const auto same = [](const QList<practice::SeekBar::Tick>& x,
                             const QList<practice::SeekBar::Tick>& y) {
            return x.size() == y.size() &&
                   std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
                       return p.x == q.x && p.one == q.one;
                   });
        };
        return [&, before, same](QWidget* w) {
            return w == seekBar && !same(seekBar->ticks(), before);
        };
    };
    const auto helpIs = [&](bool on) {
        return [&, on](QWidget* w) { return w == video && video->helpVisible() == on; };
    };
    Figure markA{"A mark (seek bar)", 100, {}}, markB{"B mark (seek bar)", 100, {}};
    Figure one{"1 the one (seek bar ticks)", 100, {}}, tap{"T tap (notice)", 100, {}};
    Figure helpOn{"? the keys shown", 100, {}}, helpOff{"Esc the keys hidden", 100, {}};
    Figure dragA{"drag of A to paint (seek bar)", 100, {}};
    for (int round = 0; round <= rounds; ++round) {
        const bool timed = round > 0;
        const auto note = [timed](Figure& figure, double ms) {
            if (timed) figure.add(ms);
        };
        note(faster, timeKey(Qt::Key_BracketRight, speedIs(view->loop().speed() + 0.05)));
        note(slower, timeKey(Qt::Key_BracketLeft, speedIs(view->loop().speed() - 0.05)));
        note(mirrorOn, timeKey(Qt::Key_M, mirrorIs(true)));
        note(mirrorOff, timeKey(Qt::Key_M, mirrorIs(false)));
        note(pause, timeKey(Qt::Key_Space, [&](QWidget* w) {
                 return w == playButton && engine->state() != player::MediaEngine::State::Playing;
             }));
        note(stepOn, timeKey(Qt::Key_Period, newFrame()));
        note(stepBack, timeKey(Qt::Key_Comma, newFrame()));
        note(resume, timeKey(Qt::Key_Space, newFrame()));
        for (BarKey& k : barKeys) {
            app.arm(painted(k.control));
            const double k0 = wallSeconds();
            QTest::keyClick(view, k.key, k.modifiers);
            const double shown = app.waitShown(kKeyTimeoutMs);
            bench::runFor(300);
            note(k.figure, shown < 0 ? -1 : (shown - k0) * 1000);
        }
        note(fullOn, timeKey(Qt::Key_F, fullScreenIs(true)));
        note(fullOff, timeKey(Qt::Key_F, fullScreenIs(false)));
        note(feetOn, timeKey(Qt::Key_Z, feetAre(true)));
        note(feetOff, timeKey(Qt::Key_Z, feetAre(false)));
        note(markA, timeKey(Qt::Key_A, handleMoved(false)));
        bench::runFor(400);
        note(markB, timeKey(Qt::Key_B, handleMoved(true)));
        note(one, timeKey(Qt::Key_1, ticksMoved()));
        note(tap, timeKey(Qt::Key_T,
                          [&](QWidget* w) { return w == video && !video->notice().isEmpty(); }));
        bench::runFor(2000);  // the tap's notice gone
        note(helpOn, timeKey(Qt::Key_Question, helpIs(true)));
        note(helpOff, timeKey(Qt::Key_Escape, helpIs(false)));
        // A's handle dragged along the bar a few pixels at a time (A set again where a press
        // of A on its own mark has taken it away).
        if (view->loop().a() < 0) {
            QTest::keyClick(view, Qt::Key_A);
            bench::runFor(300);
        }
        if (const QRect handle = seekBar->handleOf(false); !handle.isEmpty()) {
            QPoint at = handle.center();
            QTest::mousePress(seekBar, Qt::LeftButton, Qt::NoModifier, at);
            for (int move = 0; move < 5; ++move) {
                at += QPoint(move % 2 == 0 ? 6 : -3, 0);
                app.arm(handleMoved(false));
                const double sent = wallSeconds();
                QTest::mouseMove(seekBar, at);
                const double shown = app.waitShown(kKeyTimeoutMs);
                note(dragA, shown < 0 ? -1 : (shown - sent) * 1000);
            }
            QTest::mouseRelease(seekBar, Qt::LeftButton, Qt::NoModifier, at);
            bench::runFor(300);
        }
        // Back to the lesson's start now and then, so that it never runs to its end.
        QTest::keyClick(view, Qt::Key_Home);
        bench::runFor(300);
    }
    std::printf("keys, key to first paint showing the change, %d rounds (%s):\n", rounds,
                qPrintable(bench::loadAverage()));
    for (const Figure* f :
         {&faster, &slower, &mirrorOn, &mirrorOff, &pause, &stepOn, &stepBack, &resume, &fullOn,
          &fullOff, &feetOn, &feetOff, &markA, &markB, &one, &tap, &helpOn, &helpOff, &dragA})
        printFigure(*f);
    for (const BarKey& k : barKeys) printFigure(k.figure);

    // --- A pan at 60 pointer events a second while the lesson plays ---
    constexpr int kPanMs = 4000;
    constexpr double kMoveEveryMs = 1000.0 / 60;
    const auto played = [&](const std::function<void()>& during) {
        int handed = 0;
        engine->setFrameWatch([&](qint64) { ++handed; });
        FramePaints paints(video);
        during();
        engine->setFrameWatch({});
        return std::pair{handed, paints.count};
    };
    QTest::keyClick(view, Qt::Key_Home);
    if (engine->state() != player::MediaEngine::State::Playing)
        QTest::keyClick(view, Qt::Key_Space);
    bench::runFor(1000);
    const auto [plainHanded, plainPainted] = played([] { bench::runFor(kPanMs); });
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Z);
    bench::runFor(1000);
    Figure panShown{"move to paint", 40, {}};
    const auto [panHanded, panPainted] = played([&] {
        const QPoint from = video->frameRect().center();
        const int reach = video->frameRect().width() / 8;
        QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, from);
        const double start = wallSeconds();
        for (int move = 1; (wallSeconds() - start) * 1000 < kPanMs; ++move) {
            // To and fro across a quarter of the picture, a second each way.
            const double phase = std::fmod(move / 60.0, 2.0);
            const int x = int(reach * (phase < 1 ? 2 * phase - 1 : 3 - 2 * phase));
            app.arm([&](QWidget* w) { return w == video; });
            const double sent = wallSeconds();
            QTest::mouseMove(video, from + QPoint(x, 0));
            const double shown = app.waitShown(int(kMoveEveryMs * 6));
            panShown.add(shown < 0 ? -1 : (shown - sent) * 1000);
            bench::runUntil([&] { return (wallSeconds() - start) * 1000 >= move * kMoveEveryMs; },
                            int(kMoveEveryMs) + 1);
        }
        QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, from);
    });
    std::printf("a pan at 60 pointer events a second while playing, %d s (%s):\n", kPanMs / 1000,
                qPrintable(bench::loadAverage()));
    std::printf("  1x, no pan:  %d frames handed over, %d painted (%d not painted)\n", plainHanded,
                plainPainted, plainHanded - plainPainted);
    std::printf("  2x, panning: %d frames handed over, %d painted (%d not painted)\n", panHanded,
                panPainted, panHanded - panPainted);
    printFigure(panShown);

    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
