#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "player/media_engine.h"
#include "player/video_player.h"

class QWidget;

namespace stepview::player {

class VideoSurface;

// The video player of the viewer, on the media layer (MediaEngine). It plays the lesson file that
// the URL's Windows path names on this host, at its display aspect ratio, centred on the
// control's bounds with black bars (never stretched: a stretched teacher shows wrong body
// proportions), with no controls,
// no context menu and no error dialogs of its own.
//
// Its settings start as stored with the control: autoStart on (a new URL starts playing at
// once), playCount 1, volume 50, mute off, stretchToFit on, enabled off, context menu off;
// the control starts hidden.
//
// The media layer is slow to start (it loads its plugins and looks for a sound device), so
// the player makes its media objects only once its window has been painted for the first
// time, just after that paint, or on the first call that needs them when that comes sooner:
// the window shows without waiting for the media layer, and the first play does not wait
// for it either. When the media layer cannot be made, the call that needs it throws
// PlayerError saying why, and so does every later one.
//
// A file that is missing, not a regular file or cannot be played reads stopped: at once when
// it is missing, as soon as the media layer gives up on it otherwise, with the media layer's
// reason ("no video stream") where it gives one. Every change of playState is emitted and
// wakes a waiting waitUntilStopped().
class QtVideoPlayer final : public QObject, public VideoPlayer {
    Q_OBJECT

public:
    // The control lives on parent (the viewer window), at the position the window gives
    // its widget. makeEngine makes the media layer (mediaModule() in the program). Delete
    // the player before its window.
    QtVideoPlayer(QWidget* parent, MediaEngineFactory makeEngine);
    ~QtVideoPlayer() override;

    void setURL(const QString& url) override;
    QString URL() const override { return url_; }

    Controls& controls() override { return controls_; }
    Settings& settings() override { return settings_; }

    int playState() const override;
    QString failure() const override { return failure_; }

    void setEnabled(bool enabled) override;
    void setEnableContextMenu(bool enable) override;
    void setStretchToFit(bool stretch) override;
    bool stretchToFit() const { return stretchToFit_; }

    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setHeight(int twips) override;
    void setWidth(int twips) override;
    int height() const override { return heightTwips_; }
    int width() const override { return widthTwips_; }

    QWidget* widget() override;
    void prepare(const QString& url) override;

    // Where the video is in the current file, in milliseconds.
    qint64 position() const;

    // True once the media objects are made.
    bool hasMediaBackend() const { return media_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void playStateChanged(int state);

private:
    class PlayerControls final : public Controls {
    public:
        explicit PlayerControls(QtVideoPlayer& player) : player_(player) {}
        void play() override { player_.play(); }
        void stop() override { player_.stop(); }
        void pause() override { player_.pause(); }

    private:
        QtVideoPlayer& player_;
    };
    class PlayerSettings final : public Settings {
    public:
        explicit PlayerSettings(QtVideoPlayer& player) : player_(player) {}
        void setMute(bool mute) override;
        bool mute() const override;

    private:
        QtVideoPlayer& player_;
    };

    void play();
    void stop();
    void pause();
    bool load();
    void fail(const QString& reason);
    void noteMediaChange();
    // Makes the media objects where they are not made yet; throws PlayerError when they
    // cannot be made.
    MediaEngine& media();
    void makeMediaSoon();

    QPointer<VideoSurface> video_;
    MediaEngineFactory makeEngine_;
    std::unique_ptr<MediaEngine> media_;
    QString mediaFailure_;  // set when makeEngine_ failed; it is not tried again
    PlayerControls controls_{*this};
    PlayerSettings settings_{*this};
    QString url_;
    bool muted_ = false;  // the sound switch until the media objects are made
    // Set when the current file is missing or failed; cleared by the next load. The media
    // layer may go on reporting PlayingState after an error, so this decides playState.
    bool failed_ = false;
    // Set when a file is loaded, until its first picture arrives (noted in the start-up
    // trace, where that is on).
    bool firstFrameOwed_ = false;
    QString failure_;           // why, while failed_
    bool stretchToFit_ = true;  // kept; the picture keeps its proportions regardless
    int reportedState_ = Stopped;
    int heightTwips_ = 0;
    int widthTwips_ = 0;
};

}  // namespace stepview::player
