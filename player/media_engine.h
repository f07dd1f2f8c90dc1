#pragma once

#include <QImage>
#include <QSize>
#include <QString>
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
        // The play reached the end of the file (or of the segment played). Followed by
        // changed when the state changes with it.
        std::function<void()> ended;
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

    // What practice needs: exact moves in the file set and its speed. An engine that cannot
    // do one of these leaves it as the defaults here say.

    // Why the file set failed ("no video stream", "file not found"); empty while it has not.
    virtual QString errorString() const { return {}; }
    // The file's length in milliseconds; -1 while unknown.
    virtual qint64 duration() const { return -1; }
    // The timestamp of the frame on show, in milliseconds; -1 while none shows.
    virtual qint64 frameTime() const { return -1; }
    // The time one frame stays on show, in milliseconds (40 at 25 frames a second); 0 while
    // unknown.
    virtual double frameDuration() const { return 0; }
    // The video's size as it is meant to be seen (its display aspect ratio applied); empty
    // while unknown.
    virtual QSize displaySize() const { return {}; }
    // Shows the frame at ms (clamped to the file), playing on or staying paused as before;
    // a stopped file is paused there.
    virtual void seek(qint64 ms) { Q_UNUSED(ms); }
    // One frame forward (1) or back (-1) from the frame on show; pauses.
    virtual void step(int frames) { Q_UNUSED(frames); }
    // The speed, 0.25 to 2.0, the sound's pitch kept; may change while playing.
    virtual void setRate(double rate) { Q_UNUSED(rate); }
    virtual double rate() const { return 1.0; }
    // Plays a short sound file (a WAV file on this host) through the sound output beside the
    // file set, at its own speed and pitch: the file set's speed, mute and volume leave it
    // alone, and it is no part of the file set's play or position. A new cue replaces one
    // still sounding; an empty name stops it.
    virtual void playCue(const QString& file) { Q_UNUSED(file); }
    // Plays the cue as playCue does, and starts the file set, paused, playing leadMs after
    // the cue's first sound, timed on the sound's own clock: however busy the caller's thread
    // is then, the frame on show starts on time. Until then the file set reads as paused;
    // once it plays, it reads as playing and changed is called, as for play(). A play()
    // before then keeps the time set; a pause, stop, seek, step, new file or new cue (an
    // empty one too) calls the start off and leaves the file set paused where it was.
    // False, with nothing done, where the engine cannot time a start (this default cannot,
    // nor can an engine whose file set is not yet ready to show its first picture): the
    // caller then plays the cue and starts the file set itself.
    virtual bool playCueThenPlay(const QString& file, double leadMs) {
        Q_UNUSED(file);
        Q_UNUSED(leadMs);
        return false;
    }
};

// Makes the media layer; throws PlayerError when it cannot.
using MediaEngineFactory = std::function<std::unique_ptr<MediaEngine>()>;

// The module's entry points: a new engine, owned by the caller, or null; and the media checks
// of the library's intake (media/media_checks.h), owned by the caller.
using MakeMediaEngine = MediaEngine*();
inline constexpr char kMakeMediaEngineSymbol[] = "stepview_make_media_engine";
inline constexpr char kMakeMediaChecksSymbol[] = "stepview_make_media_checks";

}  // namespace stepview::player
