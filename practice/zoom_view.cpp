/*
 * Maps between widget and frame for a zoom held as an integer step and a centre given in frame
 * shares. The shown part is a square of side 1 / factor about the centre. View points map through
 * their share across the placement's picture, flipped when the picture is mirrored. Every change
 * ends in hold(), which clamps the centre. The feet view keeps the earlier step and centre in
 * before_.
 */
#include "practice/zoom_view.h"

#include <QtGlobal>

#include <cmath>

namespace stepview::practice {

namespace {

// The share of the view at x across the picture, left to right as the frame runs.
double acrossFrame(double x, const Placement& placement) {
    const QRectF& p = placement.picture;
    // A picture of no width maps every x to the middle rather than dividing by zero.
    const double u = p.width() > 0 ? (x - p.left()) / p.width() : 0.5;
    return placement.mirrored ? 1 - u : u;
}

double downFrame(double y, const Placement& placement) {
    const QRectF& p = placement.picture;
    return p.height() > 0 ? (y - p.top()) / p.height() : 0.5;
}

}  // namespace

double ZoomView::factor() const {
    return std::exp2(double(step_) / kStepsPerDoubling);
}

void ZoomView::set(double factor, QPointF centre) {
    before_.reset();
    step_ = 0;
    // A factor that is not finite, or at most 1, stays at step 0. Factor 3 gives log2 1.585 × 4 =
    // 6.34, which rounds to step 6 (2.83x).
    if (std::isfinite(factor) && factor > 1)
        step_ = qBound(0, int(std::lround(std::log2(factor) * kStepsPerDoubling)), kMaxStep);
    centre_ = centre;
    hold();
}

QRectF ZoomView::shown() const {
    // At step 4 (2x) the side is 0.5, so a centre of (0.5, 0.5) shows 0.25 to 0.75 each way.
    const double side = 1 / factor();
    return {centre_.x() - side / 2, centre_.y() - side / 2, side, side};
}

QRectF ZoomView::shownIn(QSizeF frame) const {
    const QRectF s = shown();
    return {s.left() * frame.width(), s.top() * frame.height(), s.width() * frame.width(),
            s.height() * frame.height()};
}

QPointF ZoomView::frameAt(QPointF viewPoint, const Placement& placement) const {
    const QRectF s = shown();
    return {s.left() + acrossFrame(viewPoint.x(), placement) * s.width(),
            s.top() + downFrame(viewPoint.y(), placement) * s.height()};
}

QPointF ZoomView::viewAt(QPointF framePoint, const Placement& placement) const {
    const QRectF s = shown();
    const QRectF& p = placement.picture;
    double u = (framePoint.x() - s.left()) / s.width();
    if (placement.mirrored) u = 1 - u;
    return {p.left() + u * p.width(),
            p.top() + (framePoint.y() - s.top()) / s.height() * p.height()};
}

void ZoomView::zoomBy(int steps) {
    setStep(step_ + steps);
    hold();
}

void ZoomView::zoomBy(int steps, QPointF viewPoint, const Placement& placement) {
    const QPointF under = frameAt(viewPoint, placement);
    setStep(step_ + steps);
    // The new part on show puts the same frame's point at the same shares across the view.
    const double side = 1 / factor();
    const double u = acrossFrame(viewPoint.x(), placement);
    const double v = downFrame(viewPoint.y(), placement);
    // Under.x 0.6 at u 0.75 with side 0.5 gives a centre of 0.6 − 0.125 = 0.475, so the point
    // keeps its share of the view.
    centre_ = {under.x() + (0.5 - u) * side, under.y() + (0.5 - v) * side};
    hold();
}

void ZoomView::pan(QPointF delta, const Placement& placement) {
    const QRectF& p = placement.picture;
    if (p.isEmpty()) return;
    const double side = 1 / factor();
    // The frame's point under the pointer follows it: the centre goes the other way.
    const double across = delta.x() / p.width() * side;
    // Mirrored, the frame's x runs against the view's, so the sign flips.
    centre_.rx() += placement.mirrored ? across : -across;
    centre_.ry() -= delta.y() / p.height() * side;
    hold();
}

void ZoomView::centreOn(QPointF framePoint) {
    centre_ = framePoint;
    hold();
}

void ZoomView::reset() {
    before_.reset();
    step_ = 0;
    hold();
}

void ZoomView::toggleFeet() {
    if (before_) {
        // Leaving restores the saved step and centre, whatever zoom or pan happened in the feet
        // view.
        step_ = before_->step;
        centre_ = before_->centre;
        before_.reset();
        hold();
        return;
    }
    const Shown was{step_, centre_};
    step_ = kFeetStep;
    // hold() clamps y 1.0 to 1 − 0.25 = 0.75, so the lower half of the frame is on show.
    centre_ = {0.5, 1.0};
    hold();
    before_ = was;
}

void ZoomView::setStep(int step) {
    step_ = qBound(0, step, kMaxStep);
    // Reaching 1x ends the feet view, so the next toggle enters it anew instead of restoring.
    if (step_ == 0) before_.reset();
}

void ZoomView::hold() {
    const double half = 0.5 / factor();
    // Anything that is no number (a placement of no size) is the middle.
    const auto held = [half](double value) {
        // At 1x half is 0.5, so the centre is pinned to the middle.
        return std::isfinite(value) ? qBound(half, value, 1 - half) : 0.5;
    };
    centre_ = {held(centre_.x()), held(centre_.y())};
}

QRectF shownInOverview(const ZoomView& zoom, const QRectF& box, bool mirrored) {
    const QRectF s = zoom.shown();
    // Mirrored, the shown part's right edge becomes the box's left: shown 0.1 to 0.6 is drawn from
    // 0.4.
    const double left = mirrored ? 1 - s.right() : s.left();
    return {box.left() + left * box.width(), box.top() + s.top() * box.height(),
            s.width() * box.width(), s.height() * box.height()};
}

QPointF frameAtOverview(QPointF point, const QRectF& box, bool mirrored) {
    // A default ZoomView is at 1x about the middle, so this is the point's share of the box,
    // flipped when mirrored.
    return ZoomView().frameAt(point, {box, mirrored});
}

}  // namespace stepview::practice
