/*
 * Decides what videos dropped on the window are for. The event filter accepts drags that carry
 * videos, as found by droppedVideos. On a drop it queues dropped(). dropped() asks the question
 * only while a library lesson is on show. It then hands all the videos to practise_, or only the
 * first to compare_. dropQuestionBox builds the default modal question with Practise, Compare and
 * Cancel buttons.
 */
#include "practice/video_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "practice/take_chooser.h"

namespace stepview::practice {

DropQuestion dropQuestionBox() {
    return [](QWidget* parent, const QStringList& videos, const QString& lesson) {
        QMessageBox box(parent);
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("A video dropped"));
        box.setText(
            videos.size() == 1
                ? QStringLiteral("What is %1 for?").arg(QFileInfo(videos.first()).fileName())
                : QStringLiteral("What are the %1 videos for?").arg(videos.size()));
        QPushButton* practise =
            box.addButton(videos.size() == 1 ? QStringLiteral("&Practise this video")
                                             : QStringLiteral("&Practise these videos"),
                          QMessageBox::AcceptRole);
        QPushButton* compare = box.addButton(
            videos.size() == 1 ? QStringLiteral("&Compare as a take of %1").arg(lesson)
                               : QStringLiteral("&Compare the first as a take of %1").arg(lesson),
            QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        // Enter therefore chooses to compare.
        box.setDefaultButton(compare);
        box.exec();
        if (box.clickedButton() == practise) return DropChoice::Practise;
        if (box.clickedButton() == compare) return DropChoice::Compare;
        // Cancel, Escape or closing the box leads here, and neither callback runs.
        return DropChoice::Cancel;
    };
}

VideoDrop::VideoDrop(QWidget& window, std::function<QString()> lesson,
                     std::function<void(const QStringList&)> practise,
                     std::function<void(const QString&)> compare)
    : window_(window),
      lesson_(std::move(lesson)),
      practise_(std::move(practise)),
      compare_(std::move(compare)),
      question_(dropQuestionBox()) {
    window_.setAcceptDrops(true);
    window_.installEventFilter(this);
}

void VideoDrop::dropped(const QStringList& videos) {
    if (videos.isEmpty()) return;
    const QString lesson = lesson_();
    // A file practised from outside the library has no takes: the videos are practised.
    DropChoice choice = DropChoice::Practise;
    // With no question set, the choice stays Practise.
    if (!lesson.isEmpty()) choice = question_ ? question_(&window_, videos, lesson) : choice;
    if (choice == DropChoice::Practise) practise_(videos);
    // Any further videos are left unused when comparing.
    if (choice == DropChoice::Compare) compare_(videos.first());
}

bool VideoDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // The drop cursor and later Drop events depend on accepting DragEnter. Returning true
        // keeps the window's own drag handling from seeing the event.
        if (droppedVideos(drag->mimeData()).isEmpty()) {
            drag->ignore();
        } else {
            drag->acceptProposedAction();
        }
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList videos = droppedVideos(drop->mimeData());
        // A drop without videos returns false, so the window handles it as usual.
        if (videos.isEmpty()) return false;
        drop->acceptProposedAction();
        // Asked once the drag has ended: the program the files came from is not kept waiting.
        QMetaObject::invokeMethod(
            this, [this, videos] { dropped(videos); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace stepview::practice
