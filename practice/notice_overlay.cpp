/*
 * Shows one notice at a time over the picture: a passing text, held by a single-shot timer and
 * then faded by a frame timer measured against an elapsed clock, or else the lasting text. pass()
 * and setLasting() set the texts, and changed() asks for a repaint whenever what shows may differ.
 * boxIn(), lines() and paint() each wrap the text on show the same way from the area and font, so
 * the box's height matches the lines drawn in it.
 */
#include "practice/notice_overlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace stepview::practice {

namespace {

// A fade step every 30 ms: about 13 repaints over the 400 ms of kFadeMs.
constexpr int kFadeFrameMs = 30;

// The text laid out in lines no wider than width: at word boundaries, or anywhere in a word
// (a path) too long for a line.
struct Lines {
    QStringList text;
    int width = 0;
};

// Each line is cut from text by its start and length and trimmed, so the spaces at a break are not
// drawn; width is the widest line's natural width rounded up, often less than the width given.
Lines wrapped(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Lines lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.text << text.mid(line.textStart(), line.textLength()).trimmed();
        lines.width = std::max(lines.width, int(std::ceil(line.naturalTextWidth())));
    }
    layout.endLayout();
    return lines;
}

}  // namespace

NoticeOverlay::NoticeOverlay(QObject* parent) : QObject(parent) {
    holdTimer_.setSingleShot(true);
    // The clock starts as the hold ends, so opacity() measures the fade from here.
    connect(&holdTimer_, &QTimer::timeout, this, [this] {
        fadeClock_.start();
        fadeTimer_.start();
    });
    fadeTimer_.setInterval(kFadeFrameMs);
    connect(&fadeTimer_, &QTimer::timeout, this, &NoticeOverlay::fadeStep);
}

void NoticeOverlay::pass(const QString& text, int holdMs) {
    // A new notice ends any fade under way and shows whole at once.
    fadeTimer_.stop();
    fadeClock_.invalidate();
    passing_ = text;
    // Empty text stops the hold too, so no fade starts later with nothing to fade.
    if (text.isEmpty()) {
        holdTimer_.stop();
    } else {
        holdTimer_.start(holdMs);
    }
    emit changed();
}

void NoticeOverlay::setLasting(const QString& text) {
    // Unchanged text emits nothing and so costs no repaint.
    if (text == lasting_) return;
    lasting_ = text;
    emit changed();
}

QString NoticeOverlay::text() const {
    return passing_.isEmpty() ? lasting_ : passing_;
}

double NoticeOverlay::opacity() const {
    // An invalid clock means the hold has not ended yet, so the text shows whole.
    if (passing_.isEmpty() || !fadeClock_.isValid()) return 1.0;
    // 200 ms into a 400 ms fade gives 0.5.
    return std::clamp(1.0 - double(fadeClock_.elapsed()) / kFadeMs, 0.0, 1.0);
}

void NoticeOverlay::fadeStep() {
    // Ticks may come late; the first at or past kFadeMs ends the fade, and clearing passing_ lets
    // text() fall back to the lasting notice.
    if (fadeClock_.elapsed() >= kFadeMs) {
        fadeTimer_.stop();
        fadeClock_.invalidate();
        passing_.clear();
    }
    emit changed();
}

QFont NoticeOverlay::fontFor(const QRect& area, const QFont& base) {
    QFont font = base;
    // One twenty-second of the height, held between 14 and 56 pixels: 720 gives 32, 200 gives 14.
    font.setPixelSize(std::clamp(area.height() / 22, 14, 56));
    font.setBold(true);
    return font;
}

QRect NoticeOverlay::boxIn(const QRect& area, const QFont& font) const {
    const QString shown = text();
    if (shown.isEmpty() || area.isEmpty()) return {};
    const QFontMetrics metrics(font);
    // Padding of a third of a line's height, inside the box and twice over above it.
    const int pad = metrics.height() / 3;
    // At least four line heights wide even in a narrow area: 1280 wide with 30-pixel lines gives
    // 896 less 20 of padding.
    const int widest = std::max(metrics.height() * 4, area.width() * 7 / 10) - pad * 2;
    const Lines lines = wrapped(shown, font, widest);
    // The box fits the widest line, not the widest allowed, so a short notice gets a narrow box.
    QRect box(0, 0, lines.width + pad * 2, metrics.height() * int(lines.text.size()) + pad * 2);
    box.moveTop(area.top() + pad * 2);
    box.moveLeft(area.center().x() - box.width() / 2);
    return box;
}

QStringList NoticeOverlay::lines(const QRect& area, const QFont& font) const {
    const QRect box = boxIn(area, font);
    if (box.isEmpty()) return {};
    const int pad = QFontMetrics(font).height() / 3;
    // Wraps at the box's inner width, as paint() does, so these are the lines it draws.
    return wrapped(text(), font, box.width() - pad * 2).text;
}

void NoticeOverlay::paint(QPainter& painter, const QRect& area) const {
    // The size follows the area; the rest of the font is the painter's.
    const QFont font = fontFor(area, painter.font());
    const QRect box = boxIn(area, font);
    if (box.isEmpty()) return;
    const QFontMetrics metrics(font);
    const int pad = metrics.height() / 3;
    const Lines lines = wrapped(text(), font, box.width() - pad * 2);
    painter.save();
    // The box and its text fade together.
    painter.setOpacity(opacity());
    painter.setFont(font);
    // Alpha 190 of 255 lets the picture show faintly through the box.
    painter.fillRect(box, QColor(0, 0, 0, 190));
    painter.setPen(Qt::white);
    int y = box.top() + pad;
    for (const QString& line : lines.text) {
        // Each line is centred in its own row of one line height.
        painter.drawText(QRect(box.left() + pad, y, box.width() - pad * 2, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += metrics.height();
    }
    painter.restore();
}

}  // namespace stepview::practice
