#include "practice/practice_opener.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolTip>

#include "practice/practice_window.h"
#include "viewer/viewer_screen.h"

namespace stepview::practice {

PracticeOpener::PracticeOpener(ViewerScreen& viewer, player::MediaEngineFactory makeEngine)
    : QObject(&viewer), viewer_(viewer), makeEngine_(std::move(makeEngine)) {
    // Shortcuts come before the list's own keys, and neither key types a character, so the
    // list's type-ahead never sees them.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_F11)}) {
        auto* shortcut = new QShortcut(keys, &viewer, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &PracticeOpener::open);
    }
    // The large picture takes no mouse input of its own: its double-click and its tooltip
    // reach the window beneath it.
    viewer.installEventFilter(this);
    if (QWidget* player = viewer.player ? viewer.player->widget() : nullptr)
        player->installEventFilter(this);
    viewer.lessonPicture->setToolTip(hint());
    retrySave_.setInterval(1000);
    connect(&retrySave_, &QTimer::timeout, this, [this] {
        memory_.save();
        if (!memory_.waiting()) retrySave_.stop();
    });
}

QString PracticeOpener::hint() {
    return QStringLiteral("Practice view: Ctrl+P, F11 or a double-click");
}

bool PracticeOpener::eventFilter(QObject* watched, QEvent* event) {
    const auto overPicture = [this](QPoint at) {
        return viewer_.lessonPicture->isVisible() && viewer_.lessonPicture->geometry().contains(at);
    };
    if (watched == &viewer_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && overPicture(mouse->position().toPoint())) {
                open();
                return true;
            }
        } else if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (overPicture(help->pos())) {
                QToolTip::showText(help->globalPos(), viewer_.lessonPicture->toolTip(), &viewer_,
                                   viewer_.lessonPicture->geometry());
                return true;
            }
        }
        return false;
    }
    // The player's widget.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open();
        return true;
    }
    return false;
}

void PracticeOpener::open() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    // The lessons as the index holds them now, also when another program changed it.
    if (viewer_.followIndexChanges()) viewer_.showSelectedLesson();
    // The lessons of the list, in its order: list position i stands for slot i + 1.
    QStringList codes;
    for (int row = 0; row < viewer_.lessonList->count(); ++row) {
        const auto entry = store::entryOf(viewer_.lessonTable, row + 1);
        codes << (entry ? entry->trimmedCode : QString());
    }
    const int index = viewer_.currentSlot - 1;
    if (index < 0 || index >= codes.size() || codes[index].isEmpty()) return;

    // No play of the viewer goes on beneath the view.
    try {
        viewer_.stopAction();
    } catch (const std::exception&) {
        // The player failed to stop; the view opens all the same.
    }
    memory_.load();
    window_ = new PracticeWindow(codes, index, makeEngine_, memory_);
    connect(window_, &PracticeWindow::closed, this, &PracticeOpener::closed);
    window_->show();
    window_->activateWindow();
    window_->setFocus();
}

PracticeWindow* PracticeOpener::window() const {
    return window_.data();
}

void PracticeOpener::closed() {
    if (memory_.waiting()) retrySave_.start();
    // The viewer follows the view: the lesson it was on when it closed is selected, so that
    // Ctrl+P opens it again.
    // A view that went on to files dropped on it was on no lesson of the list.
    const int row = window_ && !window_->practisesFiles() ? window_->lessonIndex() : -1;
    if (row >= 0 && row != viewer_.lessonList->listPosition()) {
        try {
            viewer_.lessonList->setListPosition(row);
        } catch (const std::exception&) {
            // The viewer reports its own failures; the view has closed all the same.
        }
    }
    viewer_.activateWindow();
    viewer_.lessonList->setFocus();
}

}  // namespace stepview::practice
