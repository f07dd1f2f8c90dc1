/*
 * Runs the take side of the practice view: it lists the takes kept under the lesson's code, shows
 * one of them (or none, or a hidden one), and lets its engine follow the lesson's through a
 * TakePair, with counts of its own. attach must come first, since makeEngine builds nothing
 * without the lesson's engine and counts. openLesson then picks the remembered take, and show
 * builds the engine lazily, applies the take's saved look and timing, and opens the pair. The
 * view's lessonChanged and lessonFrameShown are passed on to the pair. remember writes the looks,
 * the layout and the sound choice back to the lesson's practice. New take files are copied through
 * TakeCopy and arrive at copied, while the camera preview takes the take's place until
 * setCameraShown(false).
 */
#include "practice/take_side.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "player/video_player.h"
#include "practice/practice_counts.h"
#include "practice/sides_view.h"
#include "practice/video_view.h"
#include "store/library_paths.h"

namespace stepview::practice {

namespace {

const QColor kFocusColour(255, 200, 0);
// The notice while a take copies stays until the copy's end replaces it.
constexpr int kCopyingNoticeMs = 10 * 60 * 1000;

// The name the layout is remembered by; the switch has no default, so a new Layout value makes the
// compiler warn here, and SideBySide falls through to "side".
QString layoutName(TakePair::Layout layout) {
    switch (layout) {
        case TakePair::Layout::Stacked:
            return QStringLiteral("stacked");
        case TakePair::Layout::Over:
            return QStringLiteral("over");
        case TakePair::Layout::SideBySide:
            break;
    }
    return QStringLiteral("side");
}

// The reverse of layoutName: any other name, an empty one included, reads back as side by side.
TakePair::Layout layoutNamed(const QString& name) {
    if (name == QLatin1String("stacked")) return TakePair::Layout::Stacked;
    if (name == QLatin1String("over")) return TakePair::Layout::Over;
    return TakePair::Layout::SideBySide;
}

// Frames per second from the engine's frame time in ms, e.g. 40 ms gives 25 fps; an engine that
// does not know its frame time yet (0 or less) gives 0, which lessonFrameShown later sees change.
double fpsOf(const player::MediaEngine& engine) {
    const double frame = engine.frameDuration();
    return frame > 0 ? 1000.0 / frame : 0;
}

// How a take is named to the dancer: when it came.
QString takeLabel(const store::Take& take) {
    // A take with no valid time added is named by its file name instead.
    return take.added.isValid() ? take.added.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : take.name;
}

}  // namespace

// The button, the overlays and the event filters all hang on the take's view inside SidesView,
// which is parented to the window. The copier is replaced only through setCopier.
TakeSide::TakeSide(QWidget& window, VideoView& lessonView, player::MediaEngineFactory makeEngine)
    : window_(window),
      lessonView_(lessonView),
      sides_(new SidesView(&window, &lessonView)),
      makeEngine_(std::move(makeEngine)),
      chooser_(fileDialogChooser()),
      copy_(new TakeCopy(TakeCopy::storeCopier(), this)) {
    connect(copy_, &TakeCopy::finished, this, &TakeSide::copied);
    VideoView* view = sides_->takeView();
    button_ = new QToolButton(view);
    button_->setText(QStringLiteral("Takes \u25be"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(button_);
    button_->setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &TakeSide::fillMenu);
    // Both views are watched because the takes button moves between them, and each resize must
    // place it again.
    view->installEventFilter(this);
    lessonView_.installEventFilter(this);

    connect(view, &VideoView::clicked, this, &TakeSide::clicked);
    connect(view, &VideoView::zoomChanged, this, &TakeSide::changed);
    // The take's counts and the rate note are drawn only while a take shows. The focus frame is
    // drawn here for the take side and by the lesson's overlay for the lesson side.
    view->addOverlay([this](QPainter& painter, const QRect& frameRect) {
        if (counts_ && !shown_.isEmpty()) counts_->paint(painter, frameRect);
        const QString note = rateNote();
        if (!note.isEmpty()) {
            // Before the first frame the frame rect is empty, so the caption goes on the whole
            // view.
            paintSideCaption(painter, frameRect.isEmpty() ? sides_->takeView()->rect() : frameRect,
                             note, QColor(0, 0, 0, 170));
        }
        paintFocus(painter, frameRect, true);
        // Over the lesson, the take would dim the lesson's notices beneath it: they show
        // again over the take, whole.
        if (layout_ == TakePair::Layout::Over) {
            VideoView* take = sides_->takeView();
            painter.setOpacity(1.0);
            // The difference between the two views' global origins moves the lesson's notice area
            // into the take view's coordinates, so the notices land where they stand on the lesson
            // beneath.
            const QPoint offset = lessonView_.mapToGlobal(QPoint()) - take->mapToGlobal(QPoint());
            lessonView_.notices()->paint(painter, lessonView_.noticeArea().translated(offset));
        }
    });
    // The take view repaints whenever the lesson's notices change, as in the Over layout it paints
    // them too.
    connect(lessonView_.notices(), &NoticeOverlay::changed, sides_->takeView(),
            qOverload<>(&QWidget::update));
    lessonView_.addOverlay([this](QPainter& painter, const QRect& frameRect) {
        paintFocus(painter, frameRect, false);
    });
}

TakeSide::~TakeSide() {
    // A copy under way stops, or ends, before anything it would show goes.
    delete copy_;
    copy_ = nullptr;
    // The counts and the pair hold the engine by reference, so they go before it. Clearing its
    // callbacks keeps a late frame or failure from reaching this object while it is being
    // destroyed.
    counts_.reset();
    pair_.reset();
    if (engine_) {
        engine_->setCallbacks({});
        engine_->stop();
    }
}

QWidget* TakeSide::picture() const {
    return sides_;
}

VideoView* TakeSide::takeView() const {
    return sides_->takeView();
}

// Until this is called, makeEngine fails and no take can show. A change to the lesson's counts
// puts the take on the lesson's count again.
void TakeSide::attach(player::MediaEngine& lesson, PracticeCounts& lessonCounts) {
    lesson_ = &lesson;
    lessonCounts_ = &lessonCounts;
    connect(&lessonCounts, &PracticeCounts::settingsChanged, this, &TakeSide::timingChanged);
}

// An empty notice is dropped, so callers may pass what the counts return as it is.
void TakeSide::pass(const QString& notice) {
    if (!notice.isEmpty()) lessonView_.notices()->pass(notice);
}

// --- The lesson's takes ---

void TakeSide::openLesson(const QString& code, const store::LessonPractice& remembered) {
    closeTake();
    hidden_.clear();
    // A file from outside the library is kept by its content, which names no takes folder.
    code_ = store::isSafeCode(code) ? code : QString();
    looks_ = remembered.takes;
    layout_ = layoutNamed(remembered.takeLayout);
    takeSound_ = remembered.takeSound;
    focusTake_ = false;
    takes_ = store::listTakes(code);
    // The remembered take is kept only if it is still listed; otherwise the first listed one is
    // used, and with no takes nothing is shown.
    QString name;
    for (const store::Take& take : takes_) {
        if (take.name == remembered.take) name = take.name;
    }
    if (name.isEmpty() && !takes_.isEmpty()) name = takes_.first().name;
    // While the camera shows, the take waits in beforeCamera_ to show when the camera closes. A
    // take remembered as hidden only keeps its name, with no engine made.
    if (camera_) {
        beforeCamera_ = name;
    } else if (!name.isEmpty() && remembered.takeHidden) {
        hidden_ = name;
    } else if (!name.isEmpty()) {
        show(name);
    }
    placeButton();
    arrange();
}

void TakeSide::leaveLesson() {
    closeTake();
    hidden_.clear();
    placeButton();
    arrange();
}

store::TakePractice TakeSide::lookNow() const {
    // Starts from the saved look so that fields not read here stay as they were, then takes mirror
    // and zoom from the view and the one and tempo from the take's counts.
    store::TakePractice look = looks_.value(shown_);
    const VideoView* view = sides_->takeView();
    look.mirror = view->mirrored();
    look.zoom = view->zoom().factor();
    look.zoomX = view->zoom().centre().x();
    look.zoomY = view->zoom().centre().y();
    if (counts_) {
        look.one = counts_->settings().one;
        look.bpm = counts_->settings().bpm;
    }
    return look;
}

void TakeSide::remember(store::LessonPractice& practice) const {
    practice.takes = looks_;
    // Only the takes still there are remembered.
    for (auto it = practice.takes.begin(); it != practice.takes.end();) {
        const bool kept = std::any_of(takes_.begin(), takes_.end(), [&](const store::Take& take) {
            return take.name == it.key();
        });
        it = kept ? std::next(it) : practice.takes.erase(it);
    }
    if (!shown_.isEmpty()) practice.takes.insert(shown_, lookNow());
    practice.take = shown_.isEmpty() ? hidden_ : shown_;
    practice.takeHidden = takeHidden();
    practice.takeLayout = layoutName(layout_);
    practice.takeSound = takeSound_;
}

// Builds the engine once, on the first take shown. A factory that throws becomes a notice and
// leaves no engine, so the next show tries again. The pair and the counts are built on this engine
// and live as long as it does.
bool TakeSide::makeEngine() {
    if (engine_) return true;
    if (!lesson_ || !lessonCounts_) return false;
    try {
        engine_ = makeEngine_();
    } catch (const player::PlayerError& failure) {
        pass(QStringLiteral("Cannot play a take: %1").arg(QString::fromStdString(failure.what())));
        return false;
    }
    if (!engine_) return false;
    engine_->setCallbacks({
        .changed = {},
        .failed =
            [this] {
                sides_->takeView()->setNotice(
                    QStringLiteral("Cannot play the take: %1").arg(engine_->errorString()));
            },
        .frame = [this](const QImage& frame) { onFrame(frame); },
        .ended = {},
    });
    pair_ = std::make_unique<TakePair>(*lesson_, *engine_);
    counts_ = std::make_unique<PracticeCounts>(*engine_);
    // A one or tempo set for the take retimes the pair and marks the practice as changed, so it is
    // remembered.
    connect(counts_.get(), &PracticeCounts::settingsChanged, this, [this] {
        timingChanged();
        emit changed();
    });
    return true;
}

void TakeSide::show(const QString& name) {
    const auto take = std::find_if(takes_.begin(), takes_.end(),
                                   [&](const store::Take& t) { return t.name == name; });
    // An unknown name or an engine that cannot be made leaves the take shown before in place.
    if (take == takes_.end() || !makeEngine()) return;
    // Closing first saves the previous take's look before this one's is read.
    closeTake();
    shown_ = name;
    if (!hidden_.isEmpty()) {
        hidden_.clear();
        placeButton();
    }
    const store::TakePractice look = looks_.value(name);
    VideoView* view = sides_->takeView();
    view->setNotice(QString());
    // Blanks the picture so the last take's frame does not linger until this one's first frame
    // comes.
    view->showFrame(QImage(), QSize());
    view->setMirrored(look.mirror);
    view->setZoom(look.zoom, QPointF(look.zoomX, look.zoomY));
    counts_->setSettings({look.bpm, look.one, true, false});
    stamped_.reset();
    // A look with no one (below 0) and no tempo (0 or less) has no counts of its own: the take is
    // then fitted to the lesson by the stamps file the recorder wrote, where one can be read.
    if (look.one < 0 && look.bpm <= 0) {
        QFile stamps(store::stampsOf(*take));
        if (stamps.open(QIODevice::ReadOnly))
            stamped_ = fitStamps(player::parseTakeStamps(stamps.readAll()));
    }
    // The sound is chosen before open, which starts the take with its sound on or off. Counts and
    // stamps are set before it because lessonTiming and takeTiming read them.
    pair_->setTakeSounds(takeSound_);
    pair_->open(QUrl::fromLocalFile(take->hostPath), lessonTiming(), takeTiming());
    arrange();
}

void TakeSide::closeTake() {
    // With nothing shown there is no look to save and nothing to close. The engine itself stays,
    // to be reused by the next show.
    if (shown_.isEmpty()) return;
    looks_.insert(shown_, lookNow());
    shown_.clear();
    focusTake_ = false;
    stamped_.reset();
    if (pair_) pair_->close();
    sides_->takeView()->showFrame(QImage(), QSize());
    sides_->takeView()->setNotice(QString());
}

void TakeSide::setCopier(TakeCopy::Copier copier) {
    // Ignored while a copy runs, as deleting copy_ would end it.
    if (copy_->running()) return;
    delete copy_;
    copy_ = new TakeCopy(std::move(copier), this);
    connect(copy_, &TakeCopy::finished, this, &TakeSide::copied);
}

bool TakeSide::addTake(const QString& path) {
    const QString file = QFileInfo(path).fileName();
    // Only lessons with a library code have a takes folder. One copy runs at a time, and the
    // result comes later to copied.
    if (code_.isEmpty()) {
        pass(QStringLiteral("Takes are kept with lessons of the library: add the file first"));
        return false;
    }
    if (!lesson_) {
        pass(QStringLiteral("Cannot open a take: the lesson cannot play"));
        return false;
    }
    if (copy_->running()) {
        pass(QStringLiteral("Still copying %1: one take at a time")
                 .arg(QFileInfo(copy_->source()).fileName()));
        return false;
    }
    copy_->start(code_, path);
    // It stays until the copy ends, which says how it went.
    lessonView_.notices()->pass(QStringLiteral("Copying take %1\u2026").arg(file),
                                kCopyingNoticeMs);
    return true;
}

void TakeSide::copied(bool ok, const store::Take& take, const QString& error) {
    // copy_->code() is the lesson the copy was started for, which may differ from code_ if the
    // dancer moved on in the meantime.
    const QString file = QFileInfo(copy_->source()).fileName();
    if (!ok) {
        pass(QStringLiteral("Cannot add %1 as a take: %2").arg(file, error));
    } else if (copy_->code() != code_) {
        // Another lesson is on show by now: the take waits with its own.
        pass(QStringLiteral("%1 added as a take of %2").arg(file, copy_->code()));
    } else {
        takes_ = store::listTakes(code_);
        show(take.name);
        pass(QStringLiteral("%1 added as a take").arg(file));
        emit changed();
    }
    // Sent whatever the outcome, the refused or failed cases included.
    emit copyEnded();
}

void TakeSide::setTakeHidden(bool hidden) {
    if (hidden == takeHidden()) return;
    if (hidden) {
        // Hiding keeps the name in hidden_ and frees the take; showing clears hidden_ before show,
        // which looks the name up in takes_ again.
        if (shown_.isEmpty()) return;
        const QString name = shown_;
        closeTake();
        hidden_ = name;
        pass(QStringLiteral("Take hidden (Takes menu: Show the take)"));
    } else {
        const QString name = hidden_;
        hidden_.clear();
        show(name);
    }
    placeButton();
    arrange();
    emit changed();
}

void TakeSide::chooseTake(const QString& name) {
    // Choosing the hidden take shows it, as show clears hidden_.
    if (name == shown_) return;
    show(name);
    emit changed();
}

void TakeSide::removeTake(const QString& name) {
    if (name == hidden_) hidden_.clear();
    const bool wasShown = name == shown_;
    // The file is let go before it is deleted.
    if (wasShown) closeTake();
    QString error;
    // The take list is read again even when removal fails, and a shown take that is still on disk
    // is opened again; one that is gone is replaced by the first remaining take.
    if (!store::removeTake(code_, name, &error)) {
        pass(QStringLiteral("Cannot remove the take: %1").arg(error));
    } else {
        looks_.remove(name);
        pass(QStringLiteral("Take removed"));
    }
    takes_ = store::listTakes(code_);
    if (wasShown && !takes_.isEmpty()) {
        const bool stillThere = std::any_of(takes_.begin(), takes_.end(),
                                            [&](const store::Take& t) { return t.name == name; });
        show(stillThere ? name : takes_.first().name);
    }
    arrange();
    emit changed();
}

void TakeSide::recorded(const store::Take& take) {
    takes_ = store::listTakes(code_);
    // A look saved under the same name belongs to an older file, so it is dropped. The camera is
    // closed first, since closing it shows the take from before the camera, and show then replaces
    // that with the new one.
    looks_.remove(take.name);
    if (camera_) setCameraShown(false);
    show(take.name);
    emit changed();
}

void TakeSide::setCameraShown(bool shown, QSize shape) {
    cameraShape_ = shape;
    // The shape is stored even when nothing else changes, so a new camera shape is laid out.
    if (shown == camera_) return arrange();
    VideoView* view = sides_->takeView();
    if (shown) {
        // Showing the camera closes the take but remembers its name. The zoom is reset so the
        // camera shows whole.
        beforeCamera_ = shown_;
        closeTake();
        view->setZoom(1.0, QPointF(0.5, 0.5));
    }
    camera_ = shown;
    button_->setVisible(!shown);
    if (!shown) {
        view->showFrame(QImage(), QSize());
        view->setNotice(QString());
        // std::exchange empties beforeCamera_, so the take from before the camera is brought back
        // once only.
        const QString back = std::exchange(beforeCamera_, QString());
        if (!back.isEmpty()) show(back);
    }
    arrange();
}

void TakeSide::fillMenu() {
    // Rebuilt each time the menu opens, so it shows the current takes, the hidden state and any
    // copy under way. A hidden take stays checked.
    menu_->clear();
    for (const store::Take& take : takes_) {
        QAction* item = menu_->addAction(takeLabel(take));
        item->setCheckable(true);
        item->setChecked(take.name == shown_ || take.name == hidden_);
        const QString name = take.name;
        connect(item, &QAction::triggered, this, [this, name] { chooseTake(name); });
    }
    menu_->addSeparator();
    if (copy_->running()) {
        menu_
            ->addAction(
                QStringLiteral("Copying %1\u2026").arg(QFileInfo(copy_->source()).fileName()))
            ->setEnabled(false);
    }
    if (takeHidden()) {
        connect(menu_->addAction(QStringLiteral("Show the take")), &QAction::triggered, this,
                [this] { setTakeHidden(false); });
    } else if (!shown_.isEmpty()) {
        connect(menu_->addAction(QStringLiteral("Hide the take")), &QAction::triggered, this,
                [this] { setTakeHidden(true); });
    }
    if (!shown_.isEmpty()) {
        const QString name = shown_;
        connect(menu_->addAction(QStringLiteral("Remove this take")), &QAction::triggered, this,
                [this, name] { removeTake(name); });
    }
    connect(menu_->addAction(QStringLiteral("Open a take\u2026 (O)")), &QAction::triggered, this,
            [this] { act(Action::OpenTake); });
}

// --- Following the lesson ---

std::optional<StampedTimings> TakeSide::stampedTimings() const {
    // A one or a tempo set for the take puts it on the lesson by the counts instead.
    if (!stamped_ || !counts_ || counts_->settings().one >= 0 || counts_->settings().bpm > 0)
        return std::nullopt;
    // Without a lesson or its counts, the lesson side keeps SideTiming's defaults; an engine not
    // made yet gives the take 0 fps.
    SideTiming lesson;
    if (lessonCounts_) {
        lesson.oneMs = lessonCounts_->settings().one;
        lesson.bpm = lessonCounts_->settings().bpm;
    }
    if (lesson_) lesson.fps = fpsOf(*lesson_);
    return practice::stampedTimings(*stamped_, lesson, engine_ ? fpsOf(*engine_) : 0);
}

SideTiming TakeSide::lessonTiming() const {
    // Stamped timings come first; otherwise the lesson's one and tempo from its counts, with its
    // frame rate.
    if (const auto stamped = stampedTimings()) return stamped->lesson;
    SideTiming timing;
    if (lessonCounts_) {
        timing.oneMs = lessonCounts_->settings().one;
        timing.bpm = lessonCounts_->settings().bpm;
    }
    if (lesson_) timing.fps = fpsOf(*lesson_);
    return timing;
}

SideTiming TakeSide::takeTiming() const {
    // The take's side of the same choice: stamped timings, else its own counts and frame rate.
    if (const auto stamped = stampedTimings()) return stamped->take;
    SideTiming timing;
    if (counts_) {
        timing.oneMs = counts_->settings().one;
        timing.bpm = counts_->settings().bpm;
    }
    if (engine_) timing.fps = fpsOf(*engine_);
    return timing;
}

void TakeSide::timingChanged() {
    // Connected to both sides' counts; ignored while no take shows.
    if (!pair_ || shown_.isEmpty()) return;
    pair_->setTiming(lessonTiming(), takeTiming());
    sides_->takeView()->update();
}

void TakeSide::lessonChanged() {
    if (pair_ && !shown_.isEmpty()) pair_->lessonChanged();
}

void TakeSide::lessonFrameShown(qint64 ms) {
    if (!pair_ || shown_.isEmpty()) return;
    // A frame rate learnt once the files were read keeps the two on frames.
    const SideClock& clock = pair_->clock();
    // Frame rates start at 0 until the engines know them, so they are compared on every frame
    // shown and the pair is retimed on the frame they change.
    if (clock.lesson().fps != lessonTiming().fps || clock.take().fps != takeTiming().fps)
        pair_->setTiming(lessonTiming(), takeTiming());
    pair_->lessonFrameShown(ms);
    arrange();
}

void TakeSide::onFrame(const QImage& frame) {
    VideoView* view = sides_->takeView();
    // A frame that arrives after the take was closed, or a null one, blanks the view instead of
    // showing.
    if (frame.isNull() || shown_.isEmpty()) {
        view->showFrame(QImage(), QSize());
        return;
    }
    view->showFrame(frame, engine_->displaySize());
    arrange();
}

QString TakeSide::rateNote() const {
    return pair_ && !shown_.isEmpty() ? pair_->rateNote() : QString();
}

// --- What shows ---

void TakeSide::arrange() {
    const bool shown = !shown_.isEmpty();
    // The take's side takes space while a take or the camera shows; its shape is the camera's,
    // else the take's picture, else empty.
    sides_->arrange(shown || camera_, layout_, lesson_ ? lesson_->displaySize() : QSize(),
                    camera_            ? cameraShape_
                    : shown && engine_ ? engine_->displaySize()
                                       : QSize());
}

// The takes button: at the take's corner, or at the lesson's while the take is hidden.
void TakeSide::placeButton() {
    // While the take is hidden the button moves to the lesson's corner, so the take can be shown
    // again from it.
    QWidget* host = takeHidden() ? static_cast<QWidget*>(&lessonView_) : sides_->takeView();
    if (button_->parentWidget() != host) {
        // setParent hides a widget, so it is shown again after a move.
        button_->setParent(host);
        button_->show();
    }
    const QSize hint = button_->sizeHint();
    // Top right with a 6 px margin: on a 640 px wide host, a button 80 px wide goes at x 554.
    button_->setGeometry(host->width() - hint.width() - 6, 6, hint.width(), hint.height());
}

void TakeSide::paintFocus(QPainter& painter, const QRect& frameRect, bool take) const {
    // Only the side with focus gets the frame, and only while a take shows.
    if (shown_.isEmpty() || takeFocused() != take) return;
    QWidget* view = take ? static_cast<QWidget*>(sides_->takeView()) : &lessonView_;
    const QRect area = frameRect.isEmpty() ? view->rect() : frameRect;
    painter.setPen(QPen(kFocusColour, 3));
    painter.setBrush(Qt::NoBrush);
    // The rect is drawn inset so the 3 px pen stays inside the area.
    painter.drawRect(area.adjusted(1, 1, -2, -2));
}

// --- Keys ---

// What a key of the take says while none shows.
QString TakeSide::noTakeNotice() const {
    return takeHidden() ? QStringLiteral("The take is hidden: Takes menu, Show the take")
                        : QStringLiteral("Open a take first (O)");
}

// The first switch handles keys that work whichever side has focus. The rest act on the take only
// while it has focus, and false lets the caller give them to the lesson.
bool TakeSide::act(Action action) {
    VideoView* view = sides_->takeView();
    switch (action) {
        case Action::OpenTake:
            if (const QString path = chooser_ ? chooser_(&window_) : QString(); !path.isEmpty())
                addTake(path);
            return true;
        case Action::TakeStacked:
        case Action::TakeOver: {
            const auto other =
                action == Action::TakeStacked ? TakePair::Layout::Stacked : TakePair::Layout::Over;
            // Pressing the key of the current layout goes back to side by side; e.g. Over, then
            // the Stacked key, gives Stacked, and Stacked again gives side by side.
            layout_ = layout_ == other ? TakePair::Layout::SideBySide : other;
            if (shown_.isEmpty() && !camera_) pass(noTakeNotice());
            arrange();
            emit changed();
            return true;
        }
        case Action::TakeSound:
            if (shown_.isEmpty()) {
                pass(noTakeNotice());
                return true;
            }
            takeSound_ = !takeSound_;
            if (pair_) pair_->setTakeSounds(takeSound_);
            pass(takeSound_ ? QStringLiteral("The take's sound")
                            : QStringLiteral("The lesson's sound"));
            emit changed();
            return true;
        case Action::SwitchSide:
            if (shown_.isEmpty()) {
                pass(noTakeNotice());
                return true;
            }
            focusTake_ = !focusTake_;
            lessonView_.update();
            view->update();
            return true;
        default:
            break;
    }
    if (!takeFocused()) return false;
    // The counts' line is prefixed with "Take: " so the notice says which side it is about; an
    // empty line stays empty and pass drops it.
    const auto onCounts = [this, view](PracticeCounts::Key key) {
        const QString line = counts_->act(key);
        pass(line.isEmpty() ? line : QStringLiteral("Take: ") + line);
        view->update();
        return true;
    };
    switch (action) {
        case Action::Mirror:
            view->setMirrored(!view->mirrored());
            emit changed();
            return true;
        case Action::ZoomIn:
        case Action::ZoomOut:
        case Action::WholePicture:
        case Action::Feet:
            view->zoomByKey(action);
            return true;
        case Action::TapTempo:
            return onCounts(PracticeCounts::Key::Tap);
        case Action::TempoUp:
            return onCounts(PracticeCounts::Key::TempoUp);
        case Action::TempoDown:
            return onCounts(PracticeCounts::Key::TempoDown);
        case Action::MarkOne:
            return onCounts(PracticeCounts::Key::MarkOne);
        case Action::OneBack:
            return onCounts(PracticeCounts::Key::OneBack);
        case Action::OneForward:
            return onCounts(PracticeCounts::Key::OneForward);
        default:
            return false;
    }
}

// A tap reaches the take's counts only while the take has focus; false leaves it to the lesson.
bool TakeSide::tapAt(qint64 stampMs) {
    if (!takeFocused()) return false;
    const QString line = counts_->tap(stampMs);
    pass(line.isEmpty() ? line : QStringLiteral("Take: ") + line);
    sides_->takeView()->update();
    return true;
}

bool TakeSide::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize &&
        (watched == sides_->takeView() || watched == &lessonView_)) {
        placeButton();
    }
    // Events are only watched, never consumed: the views still get their resize.
    return QObject::eventFilter(watched, event);
}

}  // namespace stepview::practice
