/*
 * Computes where the lesson's and the take's pictures go and keeps the two views placed there.
 * sidesPlaces is a pure function of the area, the layout and the two shapes. SidesView keeps the
 * last arrangement and re-runs place() when arrange() changes it and on each resize.
 * paintSideCaption draws a caption box on one side's picture.
 */
#include "practice/sides_view.h"

#include <QPainter>

#include <cmath>

#include "practice/video_view.h"

namespace stepview::practice {

namespace {

// Width over height; 4:3 while the shape is unknown.
double aspectOf(QSize shape) {
    // QSize::isEmpty is true when either side is zero or less, so a zero height never reaches the
    // division.
    return shape.isEmpty() ? 4.0 / 3.0 : double(shape.width()) / double(shape.height());
}

// The opacity of a take laid over its lesson.
constexpr double kOverOpacity = 0.5;

}  // namespace

SidesPlaces sidesPlaces(const QRect& area, QSize lessonShape, QSize takeShape,
                        TakePair::Layout layout, bool takeShown) {
    // The lesson gets the whole area, and the take's rect stays empty.
    if (!takeShown) return {area, {}};
    if (layout == TakePair::Layout::Over) return {area, area};
    const double lesson = aspectOf(lessonShape);
    const double take = aspectOf(takeShape);
    if (layout == TakePair::Layout::SideBySide) {
        // One height for both, as great as the width and the height allow; the pair centred.
        const double height = qMin(double(area.height()), double(area.width()) / (lesson + take));
        const int lessonWidth = int(std::lround(lesson * height));
        // The take's width is capped to what is left, so rounding never pushes the pair past the
        // area.
        const int takeWidth = qMin(int(std::lround(take * height)), area.width() - lessonWidth);
        const int left = area.left() + (area.width() - lessonWidth - takeWidth) / 2;
        return {QRect(left, area.top(), lessonWidth, area.height()),
                QRect(left + lessonWidth, area.top(), takeWidth, area.height())};
    }
    // Stacked: one width for both, the lesson above.
    const double width =
        qMin(double(area.width()), double(area.height()) / (1 / lesson + 1 / take));
    const int lessonHeight = int(std::lround(width / lesson));
    // Same as side by side, with heights capped the same way; the lesson gets the top part.
    const int takeHeight = qMin(int(std::lround(width / take)), area.height() - lessonHeight);
    const int top = area.top() + (area.height() - lessonHeight - takeHeight) / 2;
    return {QRect(area.left(), top, area.width(), lessonHeight),
            QRect(area.left(), top + lessonHeight, area.width(), takeHeight)};
}

void paintSideCaption(QPainter& painter, const QRect& area, const QString& text,
                      const QColor& ground) {
    QFont font = painter.font();
    // The text is 1/24 of the picture's height, kept between 12 and 28 px.
    font.setPixelSize(qBound(12, area.height() / 24, 28));
    painter.setFont(font);
    const QRect box = painter.fontMetrics()
                          .boundingRect(text)
                          .adjusted(-8, -4, 8, 4)
                          .translated(area.left() + 8, area.bottom() - 40);
    painter.fillRect(box, ground);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

SidesView::SidesView(QWidget* parent, VideoView* lesson)
    : QWidget(parent), lesson_(lesson), take_(new VideoView(this)) {
    lesson_->setParent(this);
    // The black background fills whatever room the pictures leave around them.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    // The take view stays hidden until place() shows it.
    take_->hide();
}

void SidesView::arrange(bool takeShown, TakePair::Layout layout, QSize lessonShape,
                        QSize takeShape) {
    // An unchanged arrangement does no relayout.
    if (takeShown == takeShown_ && layout == layout_ && lessonShape == lessonShape_ &&
        takeShape == takeShape_)
        return;
    takeShown_ = takeShown;
    layout_ = layout;
    lessonShape_ = lessonShape;
    takeShape_ = takeShape;
    place();
}

void SidesView::resizeEvent(QResizeEvent*) {
    place();
}

void SidesView::place() {
    // lesson_ is a QPointer, so it reads null once the lesson view is destroyed; nothing is placed
    // then.
    if (!lesson_) return;
    const SidesPlaces places = sidesPlaces(rect(), lessonShape_, takeShape_, layout_, takeShown_);
    lesson_->setGeometry(places.lesson);
    take_->setOpacity(layout_ == TakePair::Layout::Over ? kOverOpacity : 1.0);
    take_->setGeometry(places.take);
    take_->setVisible(takeShown_);
    // The take is raised so that it lies above the lesson when laid over it.
    if (takeShown_) take_->raise();
}

}  // namespace stepview::practice
