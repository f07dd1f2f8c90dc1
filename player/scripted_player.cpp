/*
 * The player-side calls log themselves through note(), which may then throw, and move the play
 * state through setState, which wakes waiting plays only on a real change. start() begins a play
 * unless the URL was set unplayable, counts it and queues the test's action. playState is where a
 * play set to end by itself turns Stopped.
 */
#include "player/scripted_player.h"

#include <QMetaObject>
#include <QWidget>

#include "player/play_wait.h"
#include "ui/twips.h"

namespace stepview::player {

namespace {
QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

ScriptedPlayer::ScriptedPlayer(QWidget* parent) : widget_(new QWidget(parent)) {
    widget_->hide();
    widget_->setEnabled(false);
}

ScriptedPlayer::~ScriptedPlayer() {
    delete widget_.data();
}

void ScriptedPlayer::finishPlay() {
    setState(Stopped);
}

// Setting the state it already has wakes nothing.
void ScriptedPlayer::setState(int state) {
    if (state == state_) return;
    state_ = state;
    wakeWaits();
}

void ScriptedPlayer::note(const QString& entry) {
    log_ << entry;
    // The check comes after logging, so a refused call still shows in the log.
    if (!failingCall_.isEmpty() && entry.startsWith(failingCall_))
        throw PlayerError(QStringLiteral("the player refused \"%1\"").arg(entry).toStdString());
}

void ScriptedPlayer::start() {
    // An unplayable URL keeps the Stopped state already set and counts no play.
    failure_ = unplayable_.value(url_);
    if (!failure_.isEmpty()) return;
    readsThisPlay_ = 0;
    setState(Playing);
    // The play number is captured by value, so the action for play 1 gets 1 even if another play
    // starts before it runs.
    const int play = ++plays_;
    if (whilePlaying_) {
        auto run = [this, play] {
            if (whilePlaying_) whilePlaying_(play);
        };
        // Queued on widget_, the action runs only when the event loop next turns, such as in a
        // wait; whilePlaying_ is read again because the test may have removed it meanwhile.
        QMetaObject::invokeMethod(widget_.data(), run, Qt::QueuedConnection);
    }
}

int ScriptedPlayer::playState() const {
    ++stateReads_;
    // With endAfterReads_ 3, reads one and two return Playing and the third Stopped; this change
    // wakes no waits.
    if (state_ == Playing && endAfterReads_ > 0 && ++readsThisPlay_ >= endAfterReads_) {
        state_ = Stopped;
    }
    return state_;
}

void ScriptedPlayer::setURL(const QString& url) {
    note(QStringLiteral("URL=") + url);
    url_ = url;
    failure_.clear();
    setState(Stopped);
    if (!url.isEmpty()) start();
}

void ScriptedPlayer::ScriptedControls::play() {
    p_.note(QStringLiteral("play"));
    if (p_.url_.isEmpty()) return;
    // From paused, play resumes without counting a play; from stopped, start counts a new one and
    // checks unplayable again.
    if (p_.state_ == Paused)
        p_.setState(Playing);
    else if (p_.state_ == Stopped)
        p_.start();
}

void ScriptedPlayer::ScriptedControls::stop() {
    p_.note(QStringLiteral("stop"));
    p_.setState(Stopped);
}

void ScriptedPlayer::ScriptedControls::pause() {
    p_.note(QStringLiteral("pause"));
    if (p_.state_ == Playing) p_.setState(Paused);
}

void ScriptedPlayer::ScriptedSettings::setMute(bool mute) {
    p_.note(QStringLiteral("mute=") + flag(mute));
    p_.mute_ = mute;
}

void ScriptedPlayer::setEnabled(bool enabled) {
    note(QStringLiteral("enabled=") + flag(enabled));
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
}

void ScriptedPlayer::setEnableContextMenu(bool enable) {
    note(QStringLiteral("enableContextMenu=") + flag(enable));
}

void ScriptedPlayer::setStretchToFit(bool stretch) {
    note(QStringLiteral("stretchToFit=") + flag(stretch));
}

void ScriptedPlayer::setVisible(bool visible) {
    note(QStringLiteral("visible=") + flag(visible));
    if (widget_) widget_->setVisible(visible);
}

bool ScriptedPlayer::isVisible() const {
    return widget_ && !widget_->isHidden();
}

void ScriptedPlayer::setHeight(int twips) {
    note(QStringLiteral("height=%1").arg(twips));
    height_ = twips;
    if (widget_) widget_->resize(widget_->width(), ui::toPixels(twips));
}

void ScriptedPlayer::setWidth(int twips) {
    note(QStringLiteral("width=%1").arg(twips));
    width_ = twips;
    if (widget_) widget_->resize(ui::toPixels(twips), widget_->height());
}

}  // namespace stepview::player
