#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "player/media_engine.h"
#include "store/practice_memory.h"

namespace stepview {
class ViewerScreen;
}

namespace stepview::practice {

class PracticeWindow;

// The way from the viewer into the practice view, on the lesson on show: Ctrl+P or F11
// anywhere on the viewer's window, or a double-click on the large picture or on the
// player. A play that runs ends first (the viewer's stop action). When the view closes,
// the viewer selects the lesson the view was on (Page Up / Page Down move it), and the list
// has the focus.
class PracticeOpener final : public QObject {
    Q_OBJECT

public:
    // Lives on the viewer (its parent); makeEngine makes the practice view's media layer.
    PracticeOpener(ViewerScreen& viewer, player::MediaEngineFactory makeEngine);

    // The large picture's tooltip.
    static QString hint();

    // Opens the view on the lesson on show; nothing happens when no lesson is on show. An
    // open view is brought to the front.
    void open();
    PracticeWindow* window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closed();

    ViewerScreen& viewer_;
    player::MediaEngineFactory makeEngine_;
    store::PracticeMemory memory_;
    // Saves what a closed view left waiting for the library's lock.
    QTimer retrySave_;
    QPointer<PracticeWindow> window_;
};

}  // namespace stepview::practice
