// The pipeline's messages are let go once handled: a lesson seeked to and fro for a long
// practice keeps no message alive. Counted by GStreamer's leaks tracer, which the test's
// environment turns on for messages (GST_TRACERS=leaks(filters=GstMessage)) before GStreamer
// starts; its activity tracking names the messages made meanwhile that are still alive.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "media/gst_media_engine.h"
#include "numbered_video.h"
#include "player/headless_media.h"
#include "run_until.h"

namespace stepview::media {
namespace {

using testing::runUntil;

// Before main() makes the application object.
const bool kHeadless = (player::testing::prepareHeadlessMedia(), true);

// GStreamer's leaks tracer; null when it is not running.
GstTracer* leaksTracer() {
    GstTracer* found = nullptr;
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* t = tracers; t; t = t->next)
        if (g_strcmp0(G_OBJECT_TYPE_NAME(t->data), "GstLeaksTracer") == 0)
            found = GST_TRACER(gst_object_ref(t->data));
    g_list_free_full(tracers, gst_object_unref);
    return found;
}

// The messages made since the tracer's last checkpoint (or the start of its tracking) less
// those let go meanwhile; a new checkpoint starts.
int messagesKeptAlive(GstTracer* tracer) {
    GstStructure* checkpoint = nullptr;
    g_signal_emit_by_name(tracer, "activity-get-checkpoint", &checkpoint);
    if (!checkpoint) return -1;
    const auto messages = [checkpoint](const char* field) {
        int count = 0;
        const GValue* list = gst_structure_get_value(checkpoint, field);
        for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
            const GstStructure* object = gst_value_get_structure(gst_value_list_get_value(list, i));
            if (g_strcmp0(gst_structure_get_string(object, "type-name"), "GstMessage") == 0)
                ++count;
        }
        return count;
    };
    const int kept = messages("objects-created-list") - messages("objects-removed-list");
    gst_structure_free(checkpoint);
    return kept;
}

TEST(GstMediaEngineMessages, SeeksToAndFroKeepNoMessageAlive) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath("lesson.mpg");
    ASSERT_TRUE(testing::makeNumberedVideo(video, testing::NumberedVideo::lasting(4)));

    GstMediaEngine engine{QString()};  // no practice copies
    ASSERT_TRUE(engine.started());
    player::MediaEngine::Callbacks callbacks;
    int frames = 0;
    callbacks.frame = [&](const QImage&) { ++frames; };
    engine.setCallbacks(callbacks);
    engine.setSource(QUrl::fromLocalFile(video));
    engine.seek(0);
    ASSERT_TRUE(runUntil([&] { return frames > 0; }));

    GstTracer* tracer = leaksTracer();
    ASSERT_NE(tracer, nullptr) << "GStreamer's leaks tracer is not running (GST_TRACERS)";
    g_signal_emit_by_name(tracer, "activity-start-tracking");
    constexpr int kSeeks = 20;
    for (int i = 0; i < kSeeks; ++i) {
        const int seen = frames;
        engine.seek(i % 2 ? 2000 : 500);
        ASSERT_TRUE(runUntil([&] { return frames > seen; })) << "seek " << i;
    }
    engine.play();
    const int played = frames;
    ASSERT_TRUE(runUntil([&] { return frames > played + 5; }));
    engine.pause();
    // Each seek and change of state posts dozens of messages; none of them stays, bar the few
    // still on their way to the engine's thread.
    EXPECT_LT(messagesKeptAlive(tracer), kSeeks);
    g_signal_emit_by_name(tracer, "activity-stop-tracking");
    gst_object_unref(tracer);
}

}  // namespace
}  // namespace stepview::media
