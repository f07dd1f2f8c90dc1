#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "practice/notice_overlay.h"
#include "practice/practice_keys.h"
#include "practice/zoom_view.h"

// The practice view's picture: the frame at its true proportions, centred, black around it,
// mirrored left-right when asked, zoomed into and panned, and over it the overlays, which
// are never mirrored nor zoomed.
namespace stepview::practice {

enum class Action;

class VideoView final : public QWidget {
    Q_OBJECT

public:
    explicit VideoView(QWidget* parent);

    // An empty image clears the picture. displaySize is the shape the frame is meant to be
    // seen at (its display aspect ratio); empty: the frame's own.
    void showFrame(const QImage& frame, QSize displaySize);
    const QImage& frame() const { return frame_; }
    // Where the frame is drawn in the widget; zoomed, the part on show fills the same place.
    QRect frameRect() const;
    // Where the notices go: at the top of the frame, or of the view while none shows.
    QRect noticeArea() const;

    // What of the frame is on show. The mouse zooms (Ctrl+wheel) and pans (a drag with the
    // left button); while zoomed, an overview of the whole frame shows in the picture's
    // top-left corner, below the badges, and a click or drag in it moves the view.
    const ZoomView& zoom() const { return zoom_; }
    // As remembered: no zoomChanged().
    void setZoom(double factor, QPointF centre);
    // Carries out a zoom key: ZoomIn, ZoomOut, WholePicture or Feet.
    void zoomByKey(Action action);
    // Where the overview lies; empty at 1x.
    QRect overviewRect() const;

    void setMirrored(bool mirrored);
    bool mirrored() const { return mirrored_; }

    // Below 1, the frame is drawn that transparent and nothing around it, so that what lies
    // beneath the view shows through (a take over its lesson).
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    // The notices at the top of the picture: passing ones (what a key did) and a lasting one
    // (what failed for the lesson).
    NoticeOverlay* notices() const { return notices_; }
    // The lasting notice; empty hides it.
    void setNotice(const QString& notice) { notices_->setLasting(notice); }
    // The notice on show, passing or lasting.
    QString notice() const { return notices_->text(); }
    // The keys overlay.
    void setHelpVisible(bool visible);
    bool helpVisible() const { return helpVisible_; }
    // Where the keys' box is drawn, and the pixel size of its text.
    QRect helpRect() const { return helpBox().box; }
    int helpTextSize() const { return helpBox().font.pixelSize(); }

    // A layer drawn over the picture, unmirrored, in widget coordinates;
    // it gets the frame's rectangle.
    using Overlay = std::function<void(QPainter&, const QRect& frameRect)>;
    void addOverlay(Overlay overlay) { overlays_ << std::move(overlay); }

signals:
    // A single click (after the double-click time has passed without a second one).
    void clicked();
    void doubleClicked();
    // The wheel turned by notches (positive: away from the user, forward), without Ctrl.
    void wheelSteps(int steps);
    // The user zoomed or panned (keys or mouse).
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct HelpBox {
        QList<HelpLine> lines;
        QFont font;
        int keysWidth = 0;
        int doesWidth = 0;
        int lineHeight = 0;
        QRect box;
    };
    HelpBox helpBox() const;
    void paintHelp(QPainter& painter);
    void paintOverview(QPainter& painter);
    QFont badgeFont() const;
    Placement placement() const;
    void zoomed();

    QImage frame_;
    QSize displaySize_;
    bool mirrored_ = false;
    double opacity_ = 1.0;
    NoticeOverlay* notices_;
    bool helpVisible_ = false;
    QList<Overlay> overlays_;
    QTimer clickTimer_;
    bool doubleClickSeen_ = false;
    int wheelRest_ = 0;
    ZoomView zoom_;
    int zoomWheelRest_ = 0;
    // The left button's press: where, whether it pans (or moves in the overview), and where
    // the pan last moved the picture to.
    QPointF pressAt_;
    QPointF panFrom_;
    bool panning_ = false;
    bool inOverview_ = false;
};

}  // namespace stepview::practice
