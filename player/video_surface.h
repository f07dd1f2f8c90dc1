#pragma once

#include <QImage>
#include <QWidget>

namespace stepview::player {

// The widget the video is painted on: it paints the latest frame it was given over its
// whole area (stretched) or fitted with black bars, and black where it has no frame. A
// plain widget, so it stacks among its siblings like any other and shows in grabs of its
// window.
class VideoSurface final : public QWidget {
    Q_OBJECT

public:
    explicit VideoSurface(QWidget* parent);

    // An empty image clears the picture.
    void showFrame(const QImage& frame);
    void setAspectRatioMode(Qt::AspectRatioMode mode);
    Qt::AspectRatioMode aspectRatioMode() const { return mode_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    Qt::AspectRatioMode mode_ = Qt::IgnoreAspectRatio;
};

}  // namespace stepview::player
