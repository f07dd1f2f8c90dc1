#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// What of the frame the practice view shows: the zoom, 1x to 8x in steps of 2^(1/4), and the
// frame's point at the centre of what is on show. The frame's points are shares of its width
// and height (0 to 1, never mirrored), so that what is on show stays the same when the
// window changes size or goes full screen. What is on show never leaves the frame: the view
// is held at the frame's edges.
//
// The view's points are those of the widget: the picture's place (where the whole frame is
// drawn at 1x, and the zoomed part at any zoom) and whether it is mirrored left-right map
// them to the frame's.
namespace stepview::practice {

struct Placement {
    QRectF picture;
    bool mirrored = false;
};

class ZoomView {
public:
    static constexpr int kStepsPerDoubling = 4;
    static constexpr int kMaxStep = 12;  // 8x
    static constexpr int kFeetStep = 4;  // 2x

    // 2^(step / 4).
    int step() const { return step_; }
    double factor() const;
    bool zoomed() const { return step_ > 0; }
    QPointF centre() const { return centre_; }

    // As remembered: the nearest step to factor (1x to 8x) and the centre, held at the
    // edges.
    void set(double factor, QPointF centre);

    // What of the frame is on show, in shares of the frame.
    QRectF shown() const;
    // The same in the frame's pixels.
    QRectF shownIn(QSizeF frame) const;

    // The frame's point under a point of the view, and where a frame's point is in the view.
    QPointF frameAt(QPointF viewPoint, const Placement& placement) const;
    QPointF viewAt(QPointF framePoint, const Placement& placement) const;

    // By steps (positive: in) about the centre of what is on show.
    void zoomBy(int steps);
    // By steps about a point of the view: the frame's point under it stays under it (as far
    // as the edges allow, which only zooming out can meet).
    void zoomBy(int steps, QPointF viewPoint, const Placement& placement);
    // A drag of delta view pixels: the picture moves the way the pointer went.
    void pan(QPointF delta, const Placement& placement);
    // The frame's point (shares) to the centre, as far as the edges allow.
    void centreOn(QPointF framePoint);
    // The whole frame.
    void reset();

    // The feet: the lower part of the frame at 2x, held at the bottom edge and centred left
    // to right. Again (after any zoom or pan in it): what was on show before. Back at 1x
    // (by the keys or 0) the feet view is over.
    void toggleFeet();
    bool feetOn() const { return before_.has_value(); }

private:
    struct Shown {
        int step;
        QPointF centre;
    };
    void setStep(int step);
    void hold();

    int step_ = 0;
    QPointF centre_{0.5, 0.5};
    std::optional<Shown> before_;  // while the feet view is on
};

// The overview: the whole frame drawn small in box (mirrored with the view). Where the part
// on show lies in it, and the frame's point (shares) under a point of it.
QRectF shownInOverview(const ZoomView& zoom, const QRectF& box, bool mirrored);
QPointF frameAtOverview(QPointF point, const QRectF& box, bool mirrored);

}  // namespace stepview::practice
