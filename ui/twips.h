#pragma once

#include <QRect>
#include <QSize>

// Screen geometry is kept in twips, as the layouts were drawn: 15 twips to the pixel.
namespace stepview::ui {

inline constexpr int kTwipsPerPixel = 15;

// Left, top, width and height within a window's client area, in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct TwipsSize {
    int width = 0;
    int height = 0;
};

constexpr int toPixels(int twips) {
    return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}
inline QRect toPixels(TwipsRect r) {
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}
inline QSize toPixels(TwipsSize s) {
    return {toPixels(s.width), toPixels(s.height)};
}

}  // namespace stepview::ui
