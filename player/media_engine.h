#pragma once

#include <QImage>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>

// The media layer as the video player uses it: one file, played, paused or stopped, its
// sound and its frames. The layer itself is a module of its own (libstepview-media), loaded
// only when the player first needs it, so that a start that never plays a video does not
// load it. The interface is plain C++ and inline, so that the module needs nothing of the
// program that loads it.
namespace stepview::player {

class MediaEngine {
public:
    enum class State { Stopped, Paused, Playing };

    // Called on the thread the engine was made on, while the engine lives.
    struct Callbacks {
        // The playback state or the status of the media changed.
        std::function<void()> changed;
        // The media set cannot be played, or playing it failed. Followed by changed.
        std::function<void()> failed;
        // The frame to show now, converted; an empty image clears the picture.
        std::function<void(const QImage&)> frame;
    };

    virtual ~MediaEngine() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    // A file on this host (QUrl::fromLocalFile); an empty URL unloads the one set.
    virtual void setSource(const QUrl& source) = 0;
    virtual QUrl source() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    // True while the file set has a picture stream (known once the layer has read that far).
    virtual bool hasVideo() const = 0;
    // Where the play is in the file, in milliseconds.
    virtual qint64 position() const = 0;

    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    // On the control's 0 to 100 scale, which follows loudness as a slider does.
    virtual void setVolume(int volume) = 0;
    // Gets the layer ready to play files like this one, without playing or showing anything
    // and without touching the file set; the first play then waits no longer than later ones.
    // Once per engine.
    virtual void prepare(const QUrl& file) = 0;
};

// Makes the media layer; throws PlayerError when it cannot.
using MediaEngineFactory = std::function<std::unique_ptr<MediaEngine>()>;

// The module's one entry point: a new engine, owned by the caller, or null.
using MakeMediaEngine = MediaEngine*();
inline constexpr char kMakeMediaEngineSymbol[] = "stepview_make_media_engine";

}  // namespace stepview::player
