#pragma once

#include <QString>

#include <stdexcept>

class QWidget;

// The video player control of the viewer (`player` of the viewer screen): what the viewer passes to
// it and relies on, and nothing more.
namespace stepview::player {

// A player operation that could not be carried out; what() says which and why.
class PlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// playState readings.
enum PlayState : int { Stopped = 1, Paused = 2, Playing = 3 };

// An operation that cannot be carried out throws PlayerError.
class VideoPlayer {
public:
    // controls: play starts or continues, stop ends, pause holds while playing.
    class Controls {
    public:
        virtual ~Controls() = default;
        virtual void play() = 0;
        virtual void stop() = 0;
        virtual void pause() = 0;
    };
    // settings: the sound switch.
    class Settings {
    public:
        virtual ~Settings() = default;
        virtual void setMute(bool mute) = 0;
        virtual bool mute() const = 0;
    };

    virtual ~VideoPlayer() = default;

    // The video to play, as a Windows path ("c:\cvglim\av\A-1.mpg"); "" clears it.
    virtual void setURL(const QString& url) = 0;
    virtual QString URL() const = 0;

    virtual Controls& controls() = 0;
    virtual Settings& settings() = 0;

    // 1 stopped, 2 paused, 3 playing.
    virtual int playState() const = 0;

    // Why the video the URL names cannot be played ("file not found"); empty while it plays,
    // has played, or no video is set. A video that cannot be played reads stopped.
    virtual QString failure() const = 0;

    virtual void setEnabled(bool enabled) = 0;
    virtual void setEnableContextMenu(bool enable) = 0;
    virtual void setStretchToFit(bool stretch) = 0;

    // The container on the viewer window: its own visible flag and its size in twips
    // (position stays where the window placed it).
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setHeight(int twips) = 0;
    virtual void setWidth(int twips) = 0;
    virtual int height() const = 0;
    virtual int width() const = 0;

    // The widget that stands for the control on its window.
    virtual QWidget* widget() = 0;

    // A hint, not a control operation: the video the next play is likely to be. A player may
    // get ready for it; nothing it does shows or can be read. Never throws.
    virtual void prepare(const QString& url) { Q_UNUSED(url); }
};

}  // namespace stepview::player
