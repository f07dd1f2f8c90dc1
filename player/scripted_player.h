#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "player/video_player.h"

namespace stepview::player {

// A stand-in for the video player in tests of the screens. It plays nothing: it keeps the
// log of every call made to it, in order, and reads playing from the start of a play until
// the test ends it with finishPlay() (or stop() is called, or the play was set to end by
// itself). Like the real player, a new URL starts playing at once (autoStart), play() with
// no URL does nothing, and pause() acts only while playing. A video set unplayable reads
// stopped from the start, with its failure.
//
// Log entries: "URL=c:\cvglim\av\A-1.mpg", "URL=", "play", "stop", "pause", "mute=1",
// "visible=0", "enabled=0", "enableContextMenu=0", "stretchToFit=1", "height=10900",
// "width=13395".
class ScriptedPlayer final : public VideoPlayer {
public:
    explicit ScriptedPlayer(QWidget* parent = nullptr);
    ~ScriptedPlayer() override;

    // --- the test's side ---

    const QStringList& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // Ends the current play as a video that reached its end: playState reads stopped, and a
    // waiting play wakes up.
    void finishPlay();

    // Makes every later play end by itself at the given read of playState (1 = the first
    // read after it started); 0, the default, lets plays run until finishPlay() or stop().
    // A waiting play reads once per pass, so this is "the play lasts n passes".
    void setPlaysEndAfterReads(int reads) { endAfterReads_ = reads; }

    // Runs action(n) inside the wait of the n-th play (1 for the first started by this
    // player): queued when the play starts, so that it runs as a click made during the video
    // would. One action for all plays; an empty function removes it.
    void setWhilePlaying(std::function<void(int play)> action) {
        whilePlaying_ = std::move(action);
    }

    // Plays of url end at once as a video that cannot be played, for the given reason.
    void setUnplayable(const QString& url, const QString& reason) { unplayable_[url] = reason; }

    // Every later call whose log entry begins with entry ("play", "mute=1", "URL=") is
    // logged and then throws PlayerError, as a player that cannot act; "" stops that.
    void setFailingCall(const QString& entry) { failingCall_ = entry; }

    // Plays started so far (a new URL with autoStart, or play() from stopped).
    int plays() const { return plays_; }
    // playState reads so far.
    int stateReads() const { return stateReads_; }
    bool enabled() const { return enabled_; }

    // --- the player's side ---

    void setURL(const QString& url) override;
    QString URL() const override { return url_; }
    Controls& controls() override { return controls_; }
    Settings& settings() override { return settings_; }
    int playState() const override;
    QString failure() const override { return failure_; }
    void setEnabled(bool enabled) override;
    void setEnableContextMenu(bool enable) override;
    void setStretchToFit(bool stretch) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setHeight(int twips) override;
    void setWidth(int twips) override;
    int height() const override { return height_; }
    int width() const override { return width_; }
    QWidget* widget() override { return widget_; }

private:
    class ScriptedControls final : public Controls {
    public:
        explicit ScriptedControls(ScriptedPlayer& p) : p_(p) {}
        void play() override;
        void stop() override;
        void pause() override;

    private:
        ScriptedPlayer& p_;
    };
    class ScriptedSettings final : public Settings {
    public:
        explicit ScriptedSettings(ScriptedPlayer& p) : p_(p) {}
        void setMute(bool mute) override;
        bool mute() const override { return p_.mute_; }

    private:
        ScriptedPlayer& p_;
    };

    void start();
    void setState(int state);
    // Logs a call; throws when it is the failing call.
    void note(const QString& entry);

    QPointer<QWidget> widget_;
    ScriptedControls controls_{*this};
    ScriptedSettings settings_{*this};
    QStringList log_;
    QString url_;
    mutable int state_ = Stopped;
    mutable int readsThisPlay_ = 0;
    mutable int stateReads_ = 0;
    int endAfterReads_ = 0;
    int plays_ = 0;
    std::function<void(int)> whilePlaying_;
    QHash<QString, QString> unplayable_;
    QString failure_;
    QString failingCall_;
    bool mute_ = false;
    bool enabled_ = false;
    int height_ = 0;
    int width_ = 0;
};

}  // namespace stepview::player
