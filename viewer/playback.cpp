// Playback: the Play button, the play of a lesson with its wait for the end of the video,
// and the continuation of playback with which the selection event ends.
//
// A play waits for the end of its video by processing the window's events, so every click
// made meanwhile runs inside that wait, to its end, before the wait reads the player again;
// an action that starts a play there waits in its turn. Every step reads the viewer's state
// when it runs.
#include <QCoreApplication>
#include <QEvent>

#include <utility>

#include "platform/paths.h"
#include "player/play_wait.h"
#include "store/library_paths.h"
#include "ui/startup_trace.h"
#include "viewer/viewer_screen.h"

namespace stepview {

namespace {

// A lesson that cannot be played for a reason of the viewer's own.
player::PlayerError noLesson(const QString& what) {
    return player::PlayerError(what.toStdString());
}

// Counts the user's input on one window (a click, a key, closing it) while it lives.
class UserInputWatch final : public QObject {
public:
    explicit UserInputWatch(QWidget* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~UserInputWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonRelease:
            case QEvent::KeyPress:
            case QEvent::Close:
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_)
                    seen_ = true;
                break;
            default:
                break;
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

}  // namespace

ViewerScreen::SkippedFailures::SkippedFailures(ViewerScreen& viewer) : viewer_(viewer) {
    ++viewer_.skipping_;
}

ViewerScreen::SkippedFailures::~SkippedFailures() {
    --viewer_.skipping_;
}

void ViewerScreen::SkippedFailures::run(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& failure) {
        viewer_.showPlayFailure(QString::fromStdString(failure.what()));
    }
}

void ViewerScreen::runClick(void (ViewerScreen::*action)(), const QString& what) {
    try {
        (this->*action)();
    } catch (const std::exception& failure) {
        const QString why = QString::fromStdString(failure.what());
        // Run from an action that skips failing steps, the failure is skipped there too.
        if (skipping_ > 0) {
            showPlayFailure(why);
            return;
        }
        program_.os.exit.fail(QStringLiteral("Cannot %1: %2").arg(what, why));
    }
}

void ViewerScreen::showPlayFailure(const QString& notice) {
    playerNotice->setCaption(notice);
    if (QWidget* area = playerNotice->parentWidget(); area && area != this) {
        // A play that failed before the player was shown (its media layer could not be
        // loaded) shows the player's area for the notice.
        if (area->isHidden()) {
            area->show();
            area->raise();
        }
        playerNotice->setGeometry(area->rect().adjusted(16, 16, -16, 0));
        playerNotice->resize(playerNotice->width(), 4 * playerNotice->fontMetrics().height());
    }
    playerNotice->setVisible(true);
    playerNotice->raise();
}

void ViewerScreen::playClicked() {
    ui::noteStartupStep("play");
    sortButton->setVisible(true);
    sortPicture->setVisible(true);
    videoStarted = 1;
    player->settings().setMute(false);
    player->controls().stop();
    showMuteIdle();

    // From here on a failing step is skipped.
    SkippedFailures skip(*this);
    skip.run([this] {
        splash->setVisible(true);
        homeLessonNotice->setVisible(false);
        deletePrompt->setVisible(false);
        deleteYes->setVisible(false);
        deleteNo->setVisible(false);
    });
    skip.run([this] { playLesson(); });
    lessonPicture->setVisible(false);
    showCaptions();
    smallPicture->setVisible(true);
}

void ViewerScreen::showMuteIdle() {
    unmuteButton->setVisible(false);
    soundOnPicture->setVisible(false);
    muteButton->setVisible(true);
    soundOffPicture->setVisible(true);
}

QString ViewerScreen::lessonVideo() const {
    const auto entry = store::entryOf(lessonTable, currentSlot);
    if (!entry)
        throw noLesson(QStringLiteral("Cannot play: no lesson in slot %1").arg(currentSlot));
    const QString path = store::mediaPath(entry->trimmedCode, QStringLiteral(".mpg"));
    if (path.isEmpty())
        throw noLesson(QStringLiteral("Cannot play lesson \"%1\": its code is no file name")
                           .arg(entry->trimmedCode));
    return path;
}

void ViewerScreen::playLesson() {
    for (;;) {
        const QString video = lessonVideo();
        const QString code = store::entryOf(lessonTable, currentSlot)->trimmedCode;
        player->setURL(video);
        playerNotice->setVisible(false);
        player->setVisible(true);
        player->setEnableContextMenu(false);
        player->setHeight(program_.profile.playerHeight);
        player->setWidth(program_.profile.playerWidth);
        player->setStretchToFit(true);
        if (muteOn == 1 && (playMode == PlayMode::Repeat || playMode == PlayMode::Advance)) {
            player->settings().setMute(true);
            unmuteButton->setVisible(true);
            soundOnPicture->setVisible(true);
            muteButton->setVisible(false);
            soundOffPicture->setVisible(false);
        }
        player->controls().play();
        if (!waitForEnd()) return;

        // A video that cannot be played says so in the player's area until the player is
        // hidden. Repeated, it would fail again at once: it is tried again only after the
        // user has done something.
        const QString failure = player->failure();
        if (!failure.isEmpty()) {
            showPlayFailure(QStringLiteral("Cannot play %1: %2: %3")
                                .arg(code, platform::findPath(video), failure));
            if (playMode == PlayMode::Repeat && !waitForUserInput()) return;
        }
        if (playMode == PlayMode::Repeat) continue;
        if (playMode == PlayMode::Advance) nextClicked();
        return;
    }
}

bool ViewerScreen::programEnding() const {
    return program_.os.exit.ending();
}

bool ViewerScreen::waitForEnd() {
    // Clicks handled in the wait are actions of their own: their failures are not skipped
    // by the action that started this play.
    const int skipping = std::exchange(skipping_, 0);
    const bool stopped = player::waitUntilStopped(*player, [this] { return programEnding(); });
    skipping_ = skipping;
    return stopped;
}

bool ViewerScreen::waitForUserInput() {
    const int skipping = std::exchange(skipping_, 0);
    UserInputWatch input(this);
    while (!input.seen() && !programEnding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    skipping_ = skipping;
    return !programEnding();
}

void ViewerScreen::continuePlayback() {
    // Each test reads the state of the moment it is reached, after any play started by an
    // earlier one has returned. A failing play is skipped.
    SkippedFailures skip(*this);
    if (!repeatOffButton->isHidden()) skip.run([this] { playLesson(); });
    if (!advanceOffButton->isHidden()) skip.run([this] { playLesson(); });
    if (videoStarted == 1 && repeatOffButton->isHidden()) skip.run([this] { playLesson(); });
}

}  // namespace stepview
