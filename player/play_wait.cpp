#include "player/play_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "player/video_player.h"

namespace stepview::player {

bool waitUntilStopped(const VideoPlayer& player, const std::function<bool()>& abandon) {
    // The first pass must not sleep: the player may read stopped already (a missing file)
    // while no event is on its way. Every later pass sleeps while nothing is pending; the
    // player's state changes arrive as events and wake it.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    for (;;) {
        QCoreApplication::processEvents(flags);
        if (player.playState() == Stopped) return true;
        if (abandon && abandon()) return false;
        flags = QEventLoop::WaitForMoreEvents;
    }
}

void wakeWaits() {
    // An empty queued call: posting it wakes the event dispatcher, processing it does nothing.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

}  // namespace stepview::player
