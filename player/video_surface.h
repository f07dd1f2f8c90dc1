#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

class QPainter;

namespace stepview::player {

// The widget the video is painted on: it paints the latest frame it was given at the
// video's display aspect ratio, as large as fits, centred, with black bars, and black where
// it has no frame. A plain widget, so it stacks among its siblings like any other and shows
// in grabs of its window.
class VideoSurface final : public QWidget {
    Q_OBJECT

public:
    explicit VideoSurface(QWidget* parent);

    // An empty image clears the picture. displaySize gives the proportions the frame is
    // meant to be seen at (its pixels need not be square); empty, the frame's own.
    void showFrame(const QImage& frame, QSize displaySize = {});

    // Where the picture goes within the widget.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    QSize displaySize_;
};

// Fills with black what of area lies outside picture (the bars beside or above and below it),
// leaving the picture's own pixels to be painted once, by the frame.
void paintBars(QPainter& painter, const QRect& area, const QRect& picture);

}  // namespace stepview::player
