#pragma once

#include <QRect>
#include <QString>

class QPainter;

// The counts over the picture: the count large in the picture's top-right corner, white with
// a dark edge so that it reads on any picture, and under it a smaller line such as
// "182 BPM". Painted over the video, never mirrored with it.
namespace stepview::practice {

// count: 1 to 8, or 0 for none; caption: empty for none. picture: where the picture lies.
void paintCounts(QPainter& painter, const QRect& picture, int count, const QString& caption);

}  // namespace stepview::practice
