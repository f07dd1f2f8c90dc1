#pragma once

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QPainter;

#include "practice/take_pair.h"

// The practice view's picture with a take beside it: the lesson's view and the take's laid
// out side by side or one above the other, each at its true proportions and as large as the
// room allows, or the take half-transparent over the lesson. Without a take the lesson has
// all the room.
namespace stepview::practice {

class VideoView;

// Where the lesson's view and the take's go in area, for pictures of the given shapes
// (empty: 4:3); take empty when no take shows.
struct SidesPlaces {
    QRect lesson;
    QRect take;
};
SidesPlaces sidesPlaces(const QRect& area, QSize lessonShape, QSize takeShape,
                        TakePair::Layout layout, bool takeShown);

// A line of words on a ground of that colour at the lower left of a side's picture (area),
// its text sized to the picture: the take's rate note, the camera's state.
void paintSideCaption(QPainter& painter, const QRect& area, const QString& text,
                      const QColor& ground);

class SidesView final : public QWidget {
public:
    // Takes the lesson's view as a child; makes the take's.
    SidesView(QWidget* parent, VideoView* lesson);

    VideoView* lessonView() const { return lesson_; }
    VideoView* takeView() const { return take_; }

    // What to lay out: whether the take shows, how, and the shapes of the two pictures.
    void arrange(bool takeShown, TakePair::Layout layout, QSize lessonShape, QSize takeShape);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<VideoView> lesson_;
    VideoView* take_;
    bool takeShown_ = false;
    TakePair::Layout layout_ = TakePair::Layout::SideBySide;
    QSize lessonShape_;
    QSize takeShape_;
};

}  // namespace stepview::practice
