/*
 * Times the start-up with one event filter on the whole application, which appends a line to the
 * trace file for each event. The single trace object is kept in `installed`, which noteStartupStep
 * writes through, and the application object owns it. Each window yields at most one mapped line
 * and one painted line, since the sets remember every object already noted.
 */
#include "ui/startup_trace.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace stepview::ui {

namespace {

class StartupTrace final : public QObject {
public:
    explicit StartupTrace(const QString& path) : file_(path) {
        // Unbuffered: the program may end with _Exit, and other processes append too.
        if (!file_.open(QIODevice::Append | QIODevice::Unbuffered)) {
            // The trace goes on: later writes fail and their lines are lost.
            qWarning("startup trace: cannot open %s", qPrintable(path));
        }
        note("app");
    }

    void note(const char* event, const QObject* window = nullptr) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        // For example, "5000 42 mapped QWindow" is written when no widget owns the window.
        QByteArray line = QByteArray::number(qint64(ns)) + ' ' +
                          QByteArray::number(QCoreApplication::applicationPid()) + ' ' + event;
        if (window) line += ' ' + QByteArray(window->metaObject()->className());
        file_.write(line + '\n');
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                // A key reaches the window first, then its widgets.
                if (qobject_cast<QWindow*>(watched)) note("key");
                break;
            case QEvent::Expose:
                if (auto* window = qobject_cast<QWindow*>(watched);
                    window && window->isExposed() && !mapped_.contains(window)) {
                    mapped_.insert(window);
                    note("mapped", widgetOf(window));
                }
                break;
            case QEvent::Paint:
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget && widget->isWindow() && !painted_.contains(widget)) {
                    painted_.insert(widget);
                    // The window's picture is sent once every widget of it has painted.
                    QTimer::singleShot(0, this, [this, widget = QPointer<QWidget>(widget)] {
                        if (widget) note("painted", widget);
                    });
                }
                break;
            default:
                break;
        }
        // Every event goes on to its receiver unchanged.
        return false;
    }

private:
    static const QObject* widgetOf(QWindow* window) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window) return widget;
        }
        return window;
    }

    QFile file_;
    QSet<const QObject*> mapped_;
    QSet<const QObject*> painted_;
};

// Null unless the variable was set, and then noteStartupStep does nothing.
StartupTrace* installed = nullptr;

}  // namespace

void noteStartupStep(const char* step) {
    if (installed) installed->note(QByteArray("step ").append(step).constData());
}

void installStartupTrace() {
    const QString path = qEnvironmentVariable("STEPVIEW_STARTUP_TRACE");
    if (path.isEmpty()) return;
    auto* trace = new StartupTrace(path);
    installed = trace;
    // As child and filter of the application, the trace is deleted with it and sees events for
    // every object.
    trace->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(trace);
}

}  // namespace stepview::ui
