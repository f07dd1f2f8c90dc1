#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Videos dropped on the practice view. With a lesson of the library on show, a dropped video
// may be meant to practise on its own or to compare with the lesson as a take: the dancer is
// asked which. Practising a file from outside the library (no lesson), the dropped videos
// open in the view at once, as files given on the command line do.
namespace stepview::practice {

enum class DropChoice { Practise, Compare, Cancel };

// Asks what the videos dropped are for, the lesson on show named; a message box in the
// program, a script in tests.
using DropQuestion =
    std::function<DropChoice(QWidget* parent, const QStringList& videos, const QString& lesson)>;
DropQuestion dropQuestionBox();

class VideoDrop final : public QObject {
    Q_OBJECT

public:
    // lesson: the code of the lesson of the library on show, empty for none; practise opens
    // videos in the view; compare copies one in as a take of the lesson.
    VideoDrop(QWidget& window, std::function<QString()> lesson,
              std::function<void(const QStringList&)> practise,
              std::function<void(const QString&)> compare);

    void setQuestion(DropQuestion question) { question_ = std::move(question); }
    // What a drop of these videos does (the drop itself answers once the drag has ended).
    void dropped(const QStringList& videos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<QString()> lesson_;
    std::function<void(const QStringList&)> practise_;
    std::function<void(const QString&)> compare_;
    DropQuestion question_;
};

}  // namespace stepview::practice
