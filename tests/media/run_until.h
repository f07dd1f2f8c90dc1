#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace stepview::media::testing {

// Runs the event loop until done() holds, looking every 10 ms; false when boundMs passed
// first. The bound is a wait that should end long before it.
inline bool runUntil(const std::function<bool()>& done, int boundMs = 20000) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace stepview::media::testing
