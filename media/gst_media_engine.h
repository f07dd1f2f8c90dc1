#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "media/frame_tap.h"
#include "media/practice_copy.h"
#include "media/sound_capture.h"
#include "player/media_engine.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// The media layer on GStreamer: built into the media module, and linked directly by the
// tests and benchmarks of the real player.
//
// One playbin per engine. Its pictures go to an app sink as BGRx frames (converted on the
// processor) and reach the frame callback on the engine's thread; its sound goes through a
// tempo filter, so that a change of speed keeps the pitch. The pipeline's messages are
// carried to the engine's thread as queued calls, so nothing here depends on which event
// loop runs that thread.
namespace stepview::media {

class GstMediaEngine final : public player::MediaEngine {
public:
    // The copies for exact positions live under copyFolder (PracticeCopies::defaultFolder()
    // in the programs); an empty folder makes none. With a sound capture (tests and
    // benchmarks), the lesson's sound and the cues go to it instead of the sound output.
    explicit GstMediaEngine(const QString& copyFolder = PracticeCopies::defaultFolder(),
                            std::shared_ptr<SoundCapture> sound = nullptr);
    ~GstMediaEngine() override;

    void setCallbacks(Callbacks callbacks) override;
    void setSource(const QUrl& source) override;
    QUrl source() const override { return source_; }
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override { return state_; }
    bool hasVideo() const override { return hasVideo_; }
    qint64 position() const override;
    void setMuted(bool muted) override;
    bool isMuted() const override { return muted_; }
    void setVolume(int volume) override;
    void prepare(const QUrl& file) override;

    QString errorString() const override { return errorString_; }
    qint64 duration() const override;
    qint64 frameTime() const override;
    double frameDuration() const override;
    QSize displaySize() const override { return frames_.displaySize(); }
    void seek(qint64 ms) override;
    void step(int frames) override;
    void setRate(double rate) override;
    double rate() const override { return rate_; }
    void playCue(const QString& file) override;
    bool playCueThenPlay(const QString& file, double leadMs) override;

    // False where GStreamer or its playbin could not be started: nothing plays.
    bool started() const { return pipeline_ != nullptr; }

    // For tests: the sound's level on the pipeline's linear scale (0 to 1), the file the
    // pipeline plays (the practice copy once it is in use), and a watch on every frame
    // handed over (its timestamp in nanoseconds).
    double linearVolume() const;
    QString playedFile() const { return playedFile_; }
    void setFrameWatch(std::function<void(qint64 ns)> watch) { frameWatch_ = std::move(watch); }
    // For tests: when the frame on show was due on the pipeline's clock (nanoseconds of
    // GStreamer's system clock); -1 for a frame shown paused.
    qint64 frameClockNs() const { return frames_.frameClockNs(); }
    // For tests: when the frame on show was due from the start of the play (after a seek
    // while playing, from the seek's landing); -1 for a frame shown paused.
    qint64 framePlayNs() const { return frames_.framePlayNs(); }

    // Made by GStreamer on its threads: handed to the engine's thread.
    void postMessage(GstMessage* message);

private:
    void buildPipeline();
    void onMessage(GstMessage* message, unsigned generation);
    void onPrerolled();
    void onFrame();
    void fail(const QString& reason);
    void failSoon(const QString& reason);
    // Seeks the pipeline now when it has its first picture and no seek is under way, or
    // once it has and the one under way has landed.
    void seekTo(qint64 ns);
    void applySeek(qint64 ns);
    // The speed set by a seek from the position the play has reached.
    void applyRate();
    void seekLanded();
    void forgetSeeks();
    // The newest time sought that has not yet shown, -1 where none.
    qint64 soughtNs() const;
    // Where the play is in the file, from the pipeline; false where it cannot tell.
    bool queryPosition(qint64& ns) const;
    void load(const QString& file);
    bool loaded() const;
    void holdStill();
    void usePracticeCopy();
    void copyMade();
    void reloadAt(const QString& file);
    void watchClock();
    void notifyChanged();
    // Starts the cue (none for an empty name) and returns the clock time its first sound is
    // due.
    quint64 startCue(const QString& file);
    // A start timed on the cue's clock still waiting to be reported: once it is due, it is
    // reported (the file set reads as playing); before, or with callOff, the start is called
    // off and the pipeline paused where it is. Either way the pipeline's own clock and
    // running time are back, so that later plays and pauses go as ever.
    void settleTimedStart(bool callOff);
    bool timedStartDue() const;
    // Pauses the pipeline. After a start timed on the cue, the headroom its sinks were held
    // back by comes off the running time taken at the pause, and the pipeline takes its own
    // clock (the sound output's) again at its next play.
    void pausePipeline();
    // Holds every sink of the pipeline ns behind the running time (0: none).
    void holdSinksBack(qint64 ns);
    void dropHeadroom();
    // From the frames' streaming thread, at each fresh start: the first frame is due
    // runningNs into the play. Every sink is moved on by as much, so that the play starts
    // with that frame rather than holding it still until it is due.
    void skipLeadIn(qint64 runningNs);
    // Sets every sink's offset from the headroom and the lead-in skipped; with sinkMutex_.
    void writeSinkOffsets();

    QObject context_;  // queued calls land here, on the engine's thread
    Callbacks callbacks_;
    std::shared_ptr<SoundCapture> sound_;
    GstElement* pipeline_ = nullptr;
    FrameTap frames_;
    PracticeCopies copies_;
    std::function<void(qint64)> frameWatch_;
    // Counts loads: what an earlier load posted late is dropped.
    std::atomic<unsigned> generation_{0};
    QUrl source_;
    QString playedFile_;
    State state_ = State::Stopped;
    QString errorString_;
    bool hasVideo_ = false;
    bool muted_ = false;
    double rate_ = 1.0;
    bool prerolled_ = false;         // the pipeline has its first picture since it was loaded
    bool atEnd_ = false;             // the play ran to the end; the pipeline holds its last frame
    bool playAfterPreroll_ = false;  // plays once the first picture's seek is made
    qint64 pendingSeekNs_ = -1;      // a seek asked for before the first picture
    bool seeking_ = false;           // a seek is under way
    qint64 seekTargetNs_ = -1;
    QElapsedTimer seekClock_;  // since the seek under way was made
    // What waits for the seek under way to land: the newest time sought, or a speed to set.
    // Seeks one after another, never over each other: each one flushes the pipeline, and
    // seeks that overtake each other hold the picture still.
    qint64 queuedSeekNs_ = -1;
    bool rateWaiting_ = false;
    QTimer rateTimer_;  // a waiting speed is set once the picture has played on a while
    mutable qint64 durationNs_ = -1;
    qint64 endSeenNs_ = 0;  // the furthest end of a frame of this file shown
    mutable qint64 lastPositionNs_ = 0;
    bool copyWanted_ = false;  // exact positions were asked for in this file
    // The time last sought in a file that seeks only to its key frames, while the frame it
    // landed on stays; -1 for none. Once the file's copy is made, it is sought there.
    qint64 askedNs_ = -1;
    // The getting-ready play of prepare(): a pipeline of its own, dropped once ready.
    GstElement* trial_ = nullptr;
    // The cue sounding (a sound-only playbin of its own), kept until the next one.
    GstElement* cue_ = nullptr;
    // A start timed on the cue's clock: the clock time the file set starts; 0 for none.
    quint64 timedStartNs_ = 0;
    QTimer timedStartTimer_;  // reports the start once it is due
    // A start timed on the cue runs the pipeline this far ahead of the start and holds its
    // sinks back by as much: the sound output starts while there is still silence to play,
    // and the first sound is written ahead of what the output is playing, not after it.
    // Kept while the play goes on; 0 for none.
    qint64 headroomNs_ = 0;
    bool onCueClock_ = false;  // the pipeline keeps to the cue's clock since a timed start
    // What the sinks' offsets are made of, set from the engine's thread (the headroom) and
    // the frames' streaming thread (the lead-in).
    mutable std::mutex sinkMutex_;
    qint64 sinkHeadroomNs_ = 0;  // guarded by sinkMutex_
    qint64 leadInNs_ = 0;        // guarded by sinkMutex_
    // Looks at the clock of a play: one that stands still has the file loaded again.
    QTimer clockWatch_;
    qint64 clockSeenNs_ = -1;
    int clockStillTicks_ = 0;  // looks that found it where clockSeenNs_ says
    QTimer trialWatch_;
    int trialTicks_ = 0;
    bool prepared_ = false;
};

// Makes the engine in this process, without the module.
player::MediaEngineFactory linkedMediaEngine();

// The same, and keeps the latest engine made in made (for tests that look at it).
player::MediaEngineFactory linkedMediaEngine(GstMediaEngine*& made);

}  // namespace stepview::media
