/*
 * Turns a camera's GStreamer caps into choices and back. modesOf reduces every raw or JPEG
 * structure to one CameraMode per size and compression, keeping the highest rate. The list is
 * ordered largest area first, with JPEG before raw at equal area. chooseMode picks the mode
 * nearest a wanted size, then the faster one, then the compressed one. capsFor turns a chosen mode
 * back into caps, and describe gives its text.
 */
#include "media/camera_modes.h"

#include <gst/gst.h>

#include <algorithm>
#include <cmath>

namespace stepview::media {

namespace {

// The largest value of an integer field (a value, a range or a list); 0 where missing.
int largestInt(const GstStructure* s, const char* field) {
    const GValue* value = gst_structure_get_value(s, field);
    if (!value) return 0;
    // A range gives its maximum and a list its largest integer item; any other type gives 0.
    if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
    if (GST_VALUE_HOLDS_INT_RANGE(value)) return gst_value_get_int_range_max(value);
    if (GST_VALUE_HOLDS_LIST(value)) {
        int largest = 0;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (G_VALUE_HOLDS_INT(item)) largest = std::max(largest, g_value_get_int(item));
        }
        return largest;
    }
    return 0;
}

double fractionValue(const GValue* value) {
    const int d = gst_value_get_fraction_denominator(value);
    // A zero or negative denominator gives 0 rather than a division.
    return d > 0 ? double(gst_value_get_fraction_numerator(value)) / d : 0;
}

// The highest frame rate of the framerate field; 0 where missing or variable (0/1).
double highestRate(const GstStructure* s) {
    const GValue* value = gst_structure_get_value(s, "framerate");
    if (!value) return 0;
    if (GST_VALUE_HOLDS_FRACTION(value)) return fractionValue(value);
    if (GST_VALUE_HOLDS_FRACTION_RANGE(value))
        return fractionValue(gst_value_get_fraction_range_max(value));
    if (GST_VALUE_HOLDS_LIST(value)) {
        double highest = 0;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (GST_VALUE_HOLDS_FRACTION(item)) highest = std::max(highest, fractionValue(item));
        }
        return highest;
    }
    return 0;
}

// How far apart two sizes are, by area, whichever is larger.
double sizeDistance(const QSize& a, const QSize& b) {
    const double areaA = double(a.width()) * a.height();
    const double areaB = double(b.width()) * b.height();
    // A size with no area gets a distance so large that any real size beats it.
    if (areaA <= 0 || areaB <= 0) return 1e9;
    // The log of the area ratio is symmetric: 1280×720 against 640×360 is log 4 ≈ 1.39 either way.
    // Equal areas of different shape differ by 1e-6 per pixel of width.
    return std::abs(std::log(areaA / areaB)) +
           (a == b ? 0 : 1e-6 * std::abs(a.width() - b.width()));
}

}  // namespace

QList<player::CameraMode> modesOf(const GstCaps* caps) {
    QList<player::CameraMode> modes;
    if (!caps) return modes;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        // Only image/jpeg and video/x-raw structures count; any other format is skipped.
        const bool compressed = gst_structure_has_name(s, "image/jpeg");
        if (!compressed && !gst_structure_has_name(s, "video/x-raw")) continue;
        const player::CameraMode mode{
            {largestInt(s, "width"), largestInt(s, "height")}, highestRate(s), compressed};
        // Skips a structure whose width or height is missing or 0.
        if (mode.size.isEmpty()) continue;
        auto same = std::find_if(modes.begin(), modes.end(), [&](const player::CameraMode& m) {
            return m.size == mode.size && m.compressed == mode.compressed;
        });
        // A repeat of size and compression only raises the kept rate.
        if (same == modes.end())
            modes.append(mode);
        else
            same->fps = std::max(same->fps, mode.fps);
    }
    // The stable sort keeps the caps order among modes of equal area and compression.
    std::stable_sort(modes.begin(), modes.end(),
                     [](const player::CameraMode& a, const player::CameraMode& b) {
                         const qint64 areaA = qint64(a.size.width()) * a.size.height();
                         const qint64 areaB = qint64(b.size.width()) * b.size.height();
                         if (areaA != areaB) return areaA > areaB;
                         return a.compressed && !b.compressed;
                     });
    return modes;
}

int chooseMode(const QList<player::CameraMode>& modes, const QSize& size) {
    // Stays -1 for an empty list; otherwise the first mode is the starting best.
    int best = -1;
    for (int i = 0; i < int(modes.size()); ++i) {
        if (best < 0) {
            best = i;
            continue;
        }
        const player::CameraMode& m = modes[i];
        const player::CameraMode& b = modes[best];
        const double dm = sizeDistance(m.size, size);
        const double db = sizeDistance(b.size, size);
        if (dm != db) {
            if (dm < db) best = i;
            continue;
        }
        // A rate within half a frame a second counts as the same (29.97 and 30).
        if (std::abs(m.fps - b.fps) > 0.5) {
            if (m.fps > b.fps) best = i;
            continue;
        }
        // At equal distance and rate, compressed wins; otherwise the earlier mode stays.
        if (m.compressed && !b.compressed) best = i;
    }
    return best;
}

GstCaps* capsFor(const player::CameraMode& mode) {
    GstCaps* caps =
        gst_caps_new_simple(mode.compressed ? "image/jpeg" : "video/x-raw", "width", G_TYPE_INT,
                            mode.size.width(), "height", G_TYPE_INT, mode.size.height(), nullptr);
    if (mode.fps > 0) {
        // A narrow range, not a fraction: the camera's own may be 30000/1001 for 29.97.
        int lowN = 0, lowD = 1, highN = 0, highD = 1;
        // For 30 fps the range is 29.97 to 30.03, which holds a camera's 30000/1001 ≈ 29.97003.
        gst_util_double_to_fraction(mode.fps * 0.999, &lowN, &lowD);
        gst_util_double_to_fraction(mode.fps * 1.001, &highN, &highD);
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION_RANGE, lowN, lowD, highN, highD,
                            nullptr);
    }
    return caps;
}

QString describe(const player::CameraMode& mode) {
    QString text = QStringLiteral("%1×%2 %3")
                       .arg(mode.size.width())
                       .arg(mode.size.height())
                       .arg(mode.compressed ? QStringLiteral("JPEG") : QStringLiteral("raw"));
    // The rate is rounded to two decimals, so 30000/1001 shows as 29.97.
    if (mode.fps > 0) text += QStringLiteral(", %1 fps").arg(std::round(mode.fps * 100) / 100);
    return text;
}

}  // namespace stepview::media
