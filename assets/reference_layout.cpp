/*
 * Gives the fixed control rectangles of the two layouts in client-area pixels: menu lines, info
 * panel and box, viewer picture and right column. Any size at least 1280 wide and 1024 high gets
 * the large layout, every other the small one.
 */
#include "assets/reference_layout.h"

namespace stepview::assets::reference {

namespace {

// Control geometry is kept in twips, 15 to the pixel.
constexpr QRect twips(int left, int top, int width, int height) {
    // Integer division truncates: 5640, 5760, 6135 and 1095 give 376, 384, 409 and 73.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

bool isLarge(QSize size) {
    return size.width() >= 1280 && size.height() >= 1024;
}

}  // namespace

QSize clientArea(QSize picture) {
    if (picture == QSize(1280, 1024)) return {1274, 992};
    if (picture == QSize(1024, 768)) return {1018, 743};
    // Other sizes lose 6 px of width and 28 of height to the frame.
    return {picture.width() - 6, picture.height() - 28};
}

MenuLines menuLines(QSize size) {
    if (isLarge(size)) {
        return {twips(5640, 5760, 6135, 1095), twips(5640, 7080, 6495, 975),
                twips(5640, 8280, 2535, 1095)};
    }
    return {twips(4440, 4320, 5775, 735), twips(4440, 5280, 5295, 735),
            twips(4440, 6240, 2535, 735)};
}

InfoAreas infoAreas(QSize size) {
    if (isLarge(size)) {
        // Heading at 5280,2520; note 3480,9000; links at 9600; icons at 10920 (930 high).
        const QRect note = twips(3480, 9000, 7935, 375);
        const QRect links = twips(5160, 9600, 9600 + 1815 - 5160, 735);  // MemDown to freeDown
        // box covers the note and link row together; panel is given by inclusive corners, so it is
        // 890 x 704.
        return {QRect(QPoint(192, 128), QPoint(1081, 831)), note.united(links), false};
    }
    // Heading at 3360,1680; note 2880,6720; links at 7200; icons at 8160.
    const QRect note = twips(2880, 6720, 6135, 375);
    const QRect links = twips(4320, 7200, 7680 + 1335 - 4320, 615);  // MemDown to freeDown
    return {QRect(QPoint(150, 90), QPoint(867, 636)), note.united(links), true};
}

ViewerAreas viewerAreas(QSize size) {
    if (isLarge(size)) {
        // The right column's height runs from its top down to the list's bottom edge.
        return {twips(240, 2160, 13680, 11115), twips(14040, 2040, 5055, 7080 + 6270 - 2040)};
    }
    return {twips(240, 1560, 10560, 8475), twips(10920, 1560, 4215, 6720 + 3360 - 1560)};
}

}  // namespace stepview::assets::reference
