// The mapping between the practice view and the frame when zoomed, without a window.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>

#include "practice/zoom_view.h"
#include "store/practice_memory.h"

using stepview::practice::frameAtOverview;
using stepview::practice::Placement;
using stepview::practice::shownInOverview;
using stepview::practice::ZoomView;

namespace {

// The picture at 800x600, 100 px in from the view's left and 50 down.
const Placement kPlain{QRectF(100, 50, 800, 600), false};
// Same picture as kPlain but flipped left to right, so a frame x lands at 100 + (1 − x) × 800 in
// the view: the frame's 0.25 shows at 700 rather than 300.
const Placement kMirrored{QRectF(100, 50, 800, 600), true};
// The overview's box.
const QRectF kBox(0, 0, 100, 80);

// Compares the four edges one by one within 1e-9, since shown parts and outlines come out of
// floating-point sums such as 0.25 − 100/800 × 0.5 and would rarely match exactly.
void expectNear(QRectF actual, QRectF expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Each case starts from a fresh ZoomView, runs its act, then checks the factor and, where given,
// the part shown, a frame point's place in the view both ways, and the outline in kBox. Zoom moves
// in steps of 2^(1/4), so four steps make 2x and twelve make 8x; at factor f the part shown is 1/f
// of the frame each way.
TEST(ZoomViewTest, MapsTheViewToTheFrame) {
    // Reference factors for step counts that give no round number: 2^(5/4) ≈ 2.378 and 2^(6/4) ≈
    // 2.828.
    const double fiveSteps = std::exp2(5 / 4.0);
    const double sixSteps = std::exp2(6 / 4.0);
    const struct {
        const char* name;
        bool mirrored;
        std::function<void(ZoomView&, const Placement&)> act;
        double factor;
        QRectF shown;  // the part of the frame on show after; empty: not checked
        // Where the frame's point lies in the view after; a null frame point: not checked.
        QPointF framePoint;
        QPointF viewPoint;
        QRectF outline;  // where the part on show is outlined in kBox; empty: not checked
    } cases[] = {
        {"1x: the whole frame, one to one", false, [](ZoomView&, const Placement&) {}, 1,
         QRectF(0, 0, 1, 1), QPointF(0.25, 0.75), QPointF(300, 500), kBox},
        {"1x mirrored: flipped left to right", true, [](ZoomView&, const Placement&) {}, 1,
         QRectF(0, 0, 1, 1), QPointF(0.25, 0.75), QPointF(700, 500), kBox},
        {"+ four times: 2x about the centre", false,
         [](ZoomView& z, const Placement&) { z.zoomBy(4); }, 2, QRectF(0.25, 0.25, 0.5, 0.5),
         QPointF(0.5, 0.5), QPointF(500, 350), QRectF(25, 20, 50, 40)},
        {"steps of 2^(1/4)",
         false,
         [](ZoomView& z, const Placement&) { z.zoomBy(5); },
         fiveSteps,
         {},
         {},
         {},
         {}},
        {"no further in than 8x",
         false,
         [](ZoomView& z, const Placement&) { z.zoomBy(13); },
         8,
         {},
         {},
         {},
         {}},
        {"no further out than 1x",
         false,
         [](ZoomView& z, const Placement&) { z.zoomBy(-3); },
         1,
         QRectF(0, 0, 1, 1),
         {},
         {},
         {}},
        // (300, 200) shows the frame's (0.25, 0.25) at 1x, and still does.
        {"the point under the pointer stays",
         false,
         [](ZoomView& z, const Placement& p) { z.zoomBy(4, QPointF(300, 200), p); },
         2,
         QRectF(0.125, 0.125, 0.5, 0.5),
         QPointF(0.25, 0.25),
         QPointF(300, 200),
         {}},
        {"... over steps that make no round factor",
         false,
         [](ZoomView& z, const Placement& p) {
             // Two and then three steps about the same pointer make 2^(5/4), and the frame's
             // (0.25, 0.25) must still sit under (300, 200), so each zoom has to keep the point
             // under the pointer rather than the centre.
             z.zoomBy(2, QPointF(300, 200), p);
             z.zoomBy(3, QPointF(300, 200), p);
         },
         fiveSteps,
         {},
         QPointF(0.25, 0.25),
         QPointF(300, 200),
         {}},
        // Mirrored, (300, 200) shows the frame's (0.75, 0.25).
        {"... mirrored", true,
         [](ZoomView& z, const Placement& p) { z.zoomBy(4, QPointF(300, 200), p); }, 2,
         QRectF(0.375, 0.125, 0.5, 0.5), QPointF(0.75, 0.25), QPointF(300, 200),
         QRectF(12.5, 10, 50, 40)},
        {"... and out again, held at the edges",
         false,
         [](ZoomView& z, const Placement& p) {
             // Eight steps at the view's top-left corner give 4x on the frame's (0, 0); going out
             // two steps about the bottom-right corner, which then shows (0.25, 0.25), would put
             // the left edge at 0.25 − 1/2.828 < 0, so it is held at 0.
             z.zoomBy(8, QPointF(100, 50), p);
             z.zoomBy(-2, QPointF(900, 650), p);
         },
         sixSteps,
         QRectF(0, 0, 1 / sixSteps, 1 / sixSteps),
         {},
         {},
         {}},
        // A drag: the picture follows the pointer, and stops at the frame's edges.
        {"a drag moves the picture with the pointer",
         false,
         [](ZoomView& z, const Placement& p) {
             // At 2x the 800 px width shows half the frame, so a 100 px drag moves the part shown
             // by 100/800 × 0.5 = 0.0625 and 40 px by 40/600 × 0.5 ≈ 0.0333, giving left 0.1875
             // and top 0.2167.
             z.zoomBy(4);
             z.pan(QPointF(100, 40), p);
         },
         2,
         QRectF(0.1875, 0.2166666666666667, 0.5, 0.5),
         QPointF(0.5, 0.5),
         QPointF(600, 390),
         {}},
        {"held at the left edge",
         false,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(4);
             // A drag far larger than the picture only stops the part shown at the frame's edge,
             // here left 0, and the outline in kBox then starts at 0 too.
             z.pan(QPointF(5000, 0), p);
         },
         2,
         QRectF(0, 0.25, 0.5, 0.5),
         {},
         {},
         QRectF(0, 20, 50, 40)},
        {"held at the right edge",
         false,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(4);
             z.pan(QPointF(-5000, 0), p);
         },
         2,
         QRectF(0.5, 0.25, 0.5, 0.5),
         {},
         {},
         {}},
        {"held at the top edge",
         false,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(4);
             z.pan(QPointF(0, 5000), p);
         },
         2,
         QRectF(0.25, 0, 0.5, 0.5),
         {},
         {},
         {}},
        {"held at the bottom edge",
         false,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(4);
             z.pan(QPointF(0, -5000), p);
         },
         2,
         QRectF(0.25, 0.5, 0.5, 0.5),
         {},
         {},
         {}},
        {"at 1x a drag moves nothing",
         false,
         [](ZoomView& z, const Placement& p) { z.pan(QPointF(300, 300), p); },
         1,
         QRectF(0, 0, 1, 1),
         {},
         {},
         {}},
        // Mirrored, a drag right still moves the picture right: more of the frame's right
        // side shows.
        {"mirrored, a drag moves the picture with the pointer", true,
         [](ZoomView& z, const Placement& p) {
             // Mirrored, the 100 px drag right adds 0.0625 to the left of the part shown (0.25 to
             // 0.3125); the mirrored outline then sits at (1 − 0.3125 − 0.5) × 100 = 18.75.
             z.zoomBy(4);
             z.pan(QPointF(100, 40), p);
         },
         2, QRectF(0.3125, 0.2166666666666667, 0.5, 0.5), QPointF(0.5, 0.5), QPointF(600, 390),
         QRectF(18.75, 17.3333333333333333, 50, 40)},
        {"mirrored, held at the frame's right edge",
         true,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(4);
             // Mirrored, dragging right runs out at the frame's right edge (left 0.5), which the
             // mirrored overview draws at its left, x 0.
             z.pan(QPointF(5000, 0), p);
         },
         2,
         QRectF(0.5, 0.25, 0.5, 0.5),
         {},
         {},
         QRectF(0, 20, 50, 40)},
        // The feet.
        {"Z: 2x at the bottom edge, centred",
         false,
         [](ZoomView& z, const Placement&) { z.toggleFeet(); },
         2,
         QRectF(0.25, 0.5, 0.5, 0.5),
         QPointF(0.5, 1),
         QPointF(500, 650),
         {}},
        {"Z mirrored: the same",
         true,
         [](ZoomView& z, const Placement&) { z.toggleFeet(); },
         2,
         QRectF(0.25, 0.5, 0.5, 0.5),
         QPointF(0.5, 1),
         QPointF(500, 650),
         {}},
        {"Z from anywhere",
         false,
         [](ZoomView& z, const Placement& p) {
             // Whatever the zoom and centre before, toggleFeet goes to 2x with the part shown
             // centred across and resting on the frame's bottom edge.
             z.zoomBy(9, QPointF(120, 60), p);
             z.toggleFeet();
         },
         2,
         QRectF(0.25, 0.5, 0.5, 0.5),
         {},
         {},
         {}},
        {"Z again: what was on show before, after a pan and zoom in the feet",
         false,
         [](ZoomView& z, const Placement& p) {
             // Before the feet the view is 4x held at the left edge, (0, 0.375); the pan and zoom
             // made while the feet show must leave it alone, since the second toggleFeet returns
             // to exactly that part.
             z.zoomBy(8);
             z.pan(QPointF(5000, 0), p);
             z.toggleFeet();
             z.pan(QPointF(-300, 200), p);
             z.zoomBy(1);
             z.toggleFeet();
         },
         4,
         QRectF(0, 0.375, 0.25, 0.25),
         {},
         {},
         {}},
        {"Z twice at 1x: 1x",
         false,
         [](ZoomView& z, const Placement&) {
             z.toggleFeet();
             z.toggleFeet();
         },
         1,
         QRectF(0, 0, 1, 1),
         {},
         {},
         {}},
        {"0 ends the feet: Z shows them again",
         false,
         [](ZoomView& z, const Placement&) {
             // reset clears the feet state, so the next toggleFeet shows the feet again instead of
             // going back to an earlier view.
             z.zoomBy(8);
             z.toggleFeet();
             z.reset();
             z.toggleFeet();
         },
         2,
         QRectF(0.25, 0.5, 0.5, 0.5),
         {},
         {},
         {}},
        // The overview: a click centres on the point under it, mirrored with the view.
        {"a click in the overview",
         false,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(8);
             // The click at (40, 60) in the 100x80 box is the frame's (0.4, 0.75); centred there
             // at 4x, the part shown starts at 0.4 − 0.125 = 0.275 and 0.75 − 0.125 = 0.625.
             z.centreOn(frameAtOverview(QPointF(40, 60), kBox, p.mirrored));
         },
         4,
         QRectF(0.275, 0.625, 0.25, 0.25),
         {},
         {},
         QRectF(27.5, 50, 25, 20)},
        {"a click in the mirrored overview",
         true,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(8);
             // Mirrored, the same click is the frame's 0.6 across, so the left becomes 0.475; the
             // mirrored outline, at (1 − 0.475 − 0.25) × 100 = 27.5, lies back under the click.
             z.centreOn(frameAtOverview(QPointF(40, 60), kBox, p.mirrored));
         },
         4,
         QRectF(0.475, 0.625, 0.25, 0.25),
         {},
         {},
         QRectF(27.5, 50, 25, 20)},
        {"a click near the overview's corner: held at the edges",
         false,
         [](ZoomView& z, const Placement& p) {
             z.zoomBy(4);
             // (99, 1) is the frame's (0.99, 0.0125); centring there at 2x would need left 0.74
             // and top −0.2375, so both are held, giving (0.5, 0).
             z.centreOn(frameAtOverview(QPointF(99, 1), kBox, p.mirrored));
         },
         2,
         QRectF(0.5, 0, 0.5, 0.5),
         {},
         {},
         {}},
        // As remembered.
        {"remembered: the nearest step, held at the edges",
         false,
         [](ZoomView& z, const Placement&) { z.set(2.1, QPointF(0.9, 0.1)); },
         2,
         QRectF(0.5, 0, 0.5, 0.5),
         {},
         {},
         {}},
        {"remembered beyond 8x",
         false,
         [](ZoomView& z, const Placement&) { z.set(100, QPointF(0.5, 0.5)); },
         8,
         {},
         {},
         {},
         {}},
        {"remembered as no number",
         false,
         [](ZoomView& z, const Placement&) { z.set(std::nan(""), QPointF(std::nan(""), 0.2)); },
         1,
         QRectF(0, 0, 1, 1),
         {},
         {},
         {}},
    };
    // A case with an empty shown or outline skips that check, and so does one whose frame point is
    // (0, 0), because QPointF counts that as null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placement = c.mirrored ? kMirrored : kPlain;
        ZoomView zoom;
        c.act(zoom, placement);
        EXPECT_NEAR(zoom.factor(), c.factor, 1e-9);
        if (!c.shown.isEmpty()) expectNear(zoom.shown(), c.shown);
        if (!c.framePoint.isNull()) {
            // viewAt and frameAt must be inverses: the view point is compared in pixels within
            // 1e-6, and mapping the expected view point back must land on the frame point within
            // 1e-9.
            const QPointF at = zoom.viewAt(c.framePoint, placement);
            EXPECT_NEAR(at.x(), c.viewPoint.x(), 1e-6);
            EXPECT_NEAR(at.y(), c.viewPoint.y(), 1e-6);
            const QPointF back = zoom.frameAt(c.viewPoint, placement);
            EXPECT_NEAR(back.x(), c.framePoint.x(), 1e-9);
            EXPECT_NEAR(back.y(), c.framePoint.y(), 1e-9);
        }
        if (!c.outline.isEmpty()) expectNear(shownInOverview(zoom, kBox, c.mirrored), c.outline);
    }
}

// The zoom and its centre kept with the lesson's practice.
TEST(ZoomViewTest, TheZoomIsRememberedWithTheLessonsPractice) {
    using stepview::store::LessonPractice;
    // Zoom and centre are set away from the defaults 1 and (0.5, 0.5), so the round trip proves
    // they are written and read back.
    LessonPractice practice;
    practice.zoom = 2.0;
    practice.zoomX = 0.5;
    practice.zoomY = 0.75;
    // practiceToJson writes into an existing entry, and the key "later", which it does not write,
    // must survive.
    const QJsonObject entry = stepview::store::practiceToJson(
        practice, QJsonDocument::fromJson(R"({"later": "kept"})").object());
    EXPECT_EQ(stepview::store::practiceFromJson(entry), practice);
    EXPECT_EQ(entry.value("later").toString(), "kept");

    // A missing key, a wrong type or a value out of range reads back as zoom 1 and centre (0.5,
    // 0.5); unlike set(), a stored zoom of 64 falls to 1 instead of being held at 8.
    const struct {
        const char* entry;
        double zoom, x, y;
    } cases[] = {
        {R"({})", 1, 0.5, 0.5},
        {R"({"zoom": 4, "zoomX": 0.125, "zoomY": 0.875})", 4, 0.125, 0.875},
        {R"({"zoom": "big", "zoomX": true, "zoomY": null})", 1, 0.5, 0.5},
        {R"({"zoom": 0.5, "zoomX": -1, "zoomY": 2})", 1, 0.5, 0.5},
        {R"({"zoom": 64, "zoomX": 1e300})", 1, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const LessonPractice p =
            stepview::store::practiceFromJson(QJsonDocument::fromJson(c.entry).object());
        EXPECT_EQ(p.zoom, c.zoom);
        EXPECT_EQ(p.zoomX, c.x);
        EXPECT_EQ(p.zoomY, c.y);
    }
}

}  // namespace
