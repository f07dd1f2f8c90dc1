/*
 * Holds the shared drawing pieces and the store every picture passes through. cached looks in an
 * in-memory hash, then for a file drawn at build time in the folder set by usePicturesFrom, mapped
 * read-only, and only then paints the picture; every result joins the hash. writeDrawnPictures
 * dumps the hash as such files, a 16-byte header then raw 32-bit rows. Mapped files are listed
 * under a mutex so releasePictureMemory can drop their pages, and each leaves the list when its
 * last image goes.
 */
#include "assets/paint_kit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QResource>
#include <QTransform>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace stepview::assets::kit {

QFont font(qreal pixelSize, int weight) {
    QFont f;
    f.setFamilies({"Liberation Sans", "Arial", "Helvetica"});
    // Sizes round to the nearest pixel and never fall below 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

qreal fitWidth(const QString& text, QFont f, qreal width, qreal maxPixels) {
    f.setPixelSize(qRound(maxPixels));
    const qreal natural = QFontMetricsF(f).horizontalAdvance(text);
    if (natural <= width) return maxPixels;
    // Scales linearly and rounds down: text 200 px wide at 20 px, given 150 px, gets floor(20 ×
    // 150 / 200) = 15.
    return std::floor(maxPixels * width / natural);
}

QString keyOf(QRect r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

namespace {

// The pictures drawn so far. Kept apart from QPixmapCache, whose default limit is smaller
// than a few full-screen backgrounds; emptied while the application object still exists.
QHash<QString, QPixmap>& drawnPictures() {
    static QHash<QString, QPixmap> pictures;
    // Being a static initialiser, this registers the post routine on the first call only.
    static const bool cleanup = [] {
        qAddPostRoutine([] { drawnPictures().clear(); });
        return true;
    }();
    Q_UNUSED(cleanup);
    return pictures;
}

}  // namespace

namespace {

// A picture drawn at build time is a file named after its key: the pixels of an ARGB32
// picture, premultiplied or opaque, row after row, after a header of four 32-bit numbers
// (magic, width, height, QImage format).
constexpr quint32 kPictureMagic = 0x58505653;  // "SVPX"
constexpr int kHeaderBytes = 16;

QString fileNameOf(const QString& key) {
    // Every "stepview/" is removed and slashes become underscores, so the key "stepview/splash" is
    // read from splash.pixels.
    return QString(key).remove(QStringLiteral("stepview/")).replace(u'/', u'_') +
           QStringLiteral(".pixels");
}

// True when no pixel of the picture is see-through.
bool isOpaque(const QImage& premultiplied) {
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            // One QRgb per pixel is read, so the image must be a 32-bit format; the first pixel
            // below full alpha ends the scan.
            if (qAlpha(line[x]) != 255) return false;
        }
    }
    return true;
}

QString& pictureFolder() {
    // Empty until usePicturesFrom sets it; while empty, no file is looked for.
    static QString folder;
    return folder;
}

// The files of the pictures shown from them, while their pictures live.
struct MappedPictures {
    // The open file, the start of its whole-file mapping and its length, as madvise needs them.
    struct Mapping {
        QFile* file;
        const uchar* start;
        qsizetype length;
    };
    std::mutex lock;
    std::vector<Mapping> files;
};
MappedPictures& mappedPictures() {
    static MappedPictures mapped;
    return mapped;
}

// Runs as the QImage cleanup when the mapped image data is destroyed; the entry leaves the list
// under the lock before the file is deleted, so releaseMappedPictures never reaches it afterwards.
void forgetMapped(void* held) {
    auto* file = static_cast<QFile*>(held);
    {
        MappedPictures& mapped = mappedPictures();
        const std::lock_guard<std::mutex> guard(mapped.lock);
        std::erase_if(mapped.files, [file](const auto& m) { return m.file == file; });
    }
    delete file;
}

// The picture drawn at build time for `key`, or a null pixmap where there is none. Its
// pixels stay in the mapped file, which the picture keeps open for as long as it lives.
QPixmap predrawn(const QString& key, QSize size) {
    if (pictureFolder().isEmpty()) return {};
    auto file = std::make_unique<QFile>(pictureFolder() + u'/' + fileNameOf(key));
    // The file must hold exactly the header plus width × height × 4 bytes, 3,145,728 + 16 for 1024
    // × 768; any other length means no picture.
    const qsizetype pixels = qsizetype(size.width()) * size.height() * 4;
    if (!file->open(QIODevice::ReadOnly) || file->size() != kHeaderBytes + pixels) return {};
    const uchar* mapped = file->map(0, file->size());
    if (!mapped) return {};
    quint32 header[4];
    std::memcpy(header, mapped, sizeof header);
    const auto format = QImage::Format(header[3]);
    // Only the two formats writeDrawnPictures writes are accepted, and only at the requested size.
    if (header[0] != kPictureMagic || int(header[1]) != size.width() ||
        int(header[2]) != size.height() ||
        (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)) {
        return {};
    }
    // The image reads straight from the mapping with a stride of width × 4 and hands the file to
    // forgetMapped when its data goes.
    QImage image(mapped + kHeaderBytes, size.width(), size.height(), size.width() * 4, format,
                 forgetMapped, file.get());
    {
        MappedPictures& pictures = mappedPictures();
        const std::lock_guard<std::mutex> guard(pictures.lock);
        pictures.files.push_back({file.get(), mapped, file->size()});
        // The image's cleanup owns the file only from here; every earlier return lets the
        // unique_ptr delete it.
        file.release();
    }
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

void releaseMappedPictures() {
#ifdef Q_OS_UNIX
    // The lock keeps forgetMapped from removing an entry mid-loop; off Unix this does nothing.
    MappedPictures& mapped = mappedPictures();
    const std::lock_guard<std::mutex> guard(mapped.lock);
    for (const auto& m : mapped.files) {
        // A mapping of the whole file starts on a page; its pages are read from the file
        // again when touched.
        madvise(const_cast<uchar*>(m.start), size_t(m.length), MADV_DONTNEED);
    }
#endif
}

QPixmap cached(const QString& key, QSize size, const std::function<void(QPainter&)>& draw) {
    const auto found = drawnPictures().constFind(key);
    if (found != drawnPictures().constEnd()) return *found;
    // A file found is stored in the hash, so it is mapped once per key.
    if (QPixmap pixmap = predrawn(key, size); !pixmap.isNull()) {
        drawnPictures().insert(key, pixmap);
        return pixmap;
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(p);
    }
    // The painter ended at the closing brace, so the stored pixmap holds the finished drawing.
    drawnPictures().insert(key, pixmap);
    return pixmap;
}

namespace {

// A cubic Bezier curve and its direction, for laying footprints along a path.
struct Curve {
    QPointF a, b, c, d;
    QPointF at(qreal t) const {
        const qreal u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    }
    qreal angleAt(qreal t) const {
        // Direction by central difference over ±0.01, clamped to [0, 1] at the ends, converted to
        // degrees.
        const QPointF delta = at(std::min(1.0, t + 0.01)) - at(std::max(0.0, t - 0.01));
        return std::atan2(delta.y(), delta.x()) * 180 / M_PI;
    }
};

void paintTrail(QPainter& p, QSize size) {
    const qreal h = size.height();
    const qreal w = size.width();
    const Curve curve{
        {-0.05 * w, 0.98 * h}, {0.30 * w, 0.62 * h}, {0.62 * w, 1.05 * h}, {1.05 * w, 0.60 * h}};
    const qreal footLength = 0.07 * h;
    const QRectF box(-footLength * 0.2, -footLength / 2, footLength * 0.4, footLength);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 17));
    const int steps = 13;
    // Fourteen prints for t from 0 to 1, starting with a left one and alternating.
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const bool left = i % 2 == 0;
        QTransform place;
        place.translate(curve.at(t).x(), curve.at(t).y());
        // footprint's toe points up; the extra 90 degrees turns it along the curve, and the
        // sideways shift sets left and right prints 0.44 of a foot length apart.
        place.rotate(curve.angleAt(t) + 90);
        place.translate(left ? -footLength * 0.22 : footLength * 0.22, 0);
        p.setTransform(place);
        p.drawPath(footprint(box, left));
    }
    p.restore();
}

}  // namespace

void paintGround(QPainter& p, QSize size, QSize client, qreal plainFrom, bool trail) {
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, colour::kNavy);
    ground.setColorAt(plainFrom, colour::kRoyal);
    ground.setColorAt(1, colour::kRoyal);
    p.fillRect(QRect(QPoint(0, 0), size), ground);

    // Centred on the client's width, not the picture's, and above the top edge, so only the
    // light's lower part shows.
    const QPointF top(client.width() / 2.0, -0.1 * size.height());
    QRadialGradient light(top, 0.75 * size.height());
    light.setColorAt(0, QColor(140, 185, 255, 90));
    light.setColorAt(0.55, QColor(120, 170, 255, 25));
    light.setColorAt(1, QColor(120, 170, 255, 0));
    p.fillRect(QRect(QPoint(0, 0), size), light);

    if (trail) paintTrail(p, client);
}

void paintCard(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill, int spread) {
    p.save();
    p.setPen(Qt::NoPen);
    const qreal drop = spread / 2.0;
    for (int i = spread; i > 0; --i) {
        // Rings go from widest to narrowest at alpha 70 / spread in integers (7 for spread 10), so
        // overlaps darken toward the card; spread 0 draws no shadow.
        p.setBrush(QColor(0, 8, 30, 70 / spread));
        // Each ring sits drop px lower and drop / 2.5 px right of the card, so the shadow reaches
        // further below than above.
        p.drawRoundedRect(r.adjusted(-i + drop / 2.5, -i + drop, i + drop / 2.5, i + drop),
                          radius + i, radius + i);
    }
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

QPainterPath footprint(const QRectF& box, bool left) {
    // A right shoe print in a 1 x 2.5 box, toe at the top, the big toe on the inner (left)
    // side: the sole, then the heel below a gap at the waist.
    QPainterPath sole;
    sole.moveTo(0.36, 0.00);
    sole.cubicTo(0.78, 0.00, 1.00, 0.40, 0.98, 0.78);
    sole.cubicTo(0.96, 1.08, 0.82, 1.30, 0.76, 1.56);
    sole.quadTo(0.50, 1.66, 0.26, 1.58);
    sole.cubicTo(0.16, 1.30, 0.00, 1.00, 0.02, 0.62);
    sole.cubicTo(0.03, 0.22, 0.14, 0.00, 0.36, 0.00);
    sole.closeSubpath();
    QPainterPath heel;
    heel.moveTo(0.22, 1.76);
    heel.quadTo(0.51, 1.68, 0.80, 1.76);
    heel.cubicTo(0.86, 2.10, 0.82, 2.50, 0.51, 2.50);
    heel.cubicTo(0.20, 2.50, 0.16, 2.10, 0.22, 1.76);
    heel.closeSubpath();
    QPainterPath shape = sole.united(heel);

    QTransform fit;
    fit.translate(box.left(), box.top());
    // One unit of x spans the box width and 2.5 units of y its height; for left prints x becomes 1
    // - x first, mirroring within the same box.
    fit.scale(box.width(), box.height() / 2.5);
    if (left) {
        fit.translate(1, 0);
        fit.scale(-1, 1);
    }
    return fit.map(shape);
}

void paintMark(QPainter& p, const QRectF& square) {
    p.save();
    const qreal d = std::min(square.width(), square.height());
    const QPointF c = square.center();
    const QRectF disc(c.x() - d / 2, c.y() - d / 2, d, d);
    // The ring is at least 1 px wide, and the disc is inset by half of it so the stroke stays
    // inside square.
    const qreal ring = std::max(1.0, d * 0.045);

    QRadialGradient body(c - QPointF(0, d * 0.2), d * 0.7);
    body.setColorAt(0, QColor(0x24, 0x52, 0xA8));
    body.setColorAt(1, colour::kNavy);
    QLinearGradient gold(disc.topLeft(), disc.bottomRight());
    gold.setColorAt(0, QColor(0xFF, 0xE8, 0x8A));
    gold.setColorAt(0.5, colour::kGold);
    gold.setColorAt(1, QColor(0xD9, 0x98, 0x1A));
    p.setPen(QPen(QBrush(gold), ring));
    p.setBrush(body);
    p.drawEllipse(disc.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));

    // The pair of feet mid-step: the left planted, the right stepping forward and out.
    const qreal footH = d * 0.54;
    const qreal footW = footH / 2.5;
    const auto foot = [&](qreal dx, qreal dy, qreal angle, bool left, const QColor& colour) {
        QTransform place;
        place.translate(c.x() + dx * d, c.y() + dy * d);
        place.rotate(angle);
        QLinearGradient shade(0, -footH / 2, 0, footH / 2);
        shade.setColorAt(0, colour.lighter(115));
        shade.setColorAt(1, colour.darker(115));
        // Set, not combined, and reset below, so foot positions are in device coordinates; the
        // outer restore brings back the caller's transform.
        p.setTransform(place);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(footprint(QRectF(-footW / 2, -footH / 2, footW, footH), left));
        p.resetTransform();
    };
    foot(-0.13, 0.07, -14, true, colour::kGold);
    foot(0.13, -0.035, 16, false, colour::kCoral);
    p.restore();
}

QRectF paintLogo(QPainter& p, const QRectF& area) {
    QFont word = font(100, QFont::Bold);
    word.setLetterSpacing(QFont::PercentageSpacing, 102);
    const QString name = QStringLiteral("Corvanta");
    // Proportions at a mark height of 1: gap 0.22, wordmark cap height 0.46.
    QFontMetricsF metrics(word);
    // Measured at 100 px: the wordmark's width when its capitals are 0.46 high beside a mark 1
    // high; widthPerHeight adds the mark and the 0.22 gap.
    const qreal textPerHeight = metrics.horizontalAdvance(name) / metrics.capHeight() * 0.46;
    const qreal widthPerHeight = 1 + 0.22 + textPerHeight;
    // The height fills area unless the full width would overflow it.
    const qreal h = std::min(area.height(), area.width() / widthPerHeight);
    const QRectF used(area.center().x() - h * widthPerHeight / 2, area.center().y() - h / 2,
                      h * widthPerHeight, h);

    paintMark(p, QRectF(used.left(), used.top(), h, h));

    // Rescales so capitals are 0.46 h tall: a cap height of 72 at 100 px with h = 100 gives 64 px.
    word.setPixelSize(std::max(1, qRound(100 * h * 0.46 / metrics.capHeight())));
    p.save();
    p.setFont(word);
    const qreal textLeft = used.left() + h * 1.22;
    p.setPen(QColor(0, 0, 20, 90));
    drawCapCentred(p, textLeft + h * 0.025, used.center().y() + h * 0.035, name);
    p.setPen(Qt::white);
    drawCapCentred(p, textLeft, used.center().y(), name);
    p.restore();
    return used;
}

void drawCapCentred(QPainter& p, qreal left, qreal centreY, const QString& text) {
    const QFontMetricsF metrics(p.font());
    // The baseline lies half a cap height below centreY, so capitals span centreY ± capHeight / 2.
    p.drawText(QPointF(left, centreY + metrics.capHeight() / 2), text);
}

}  // namespace stepview::assets::kit

namespace stepview::assets {

bool writeDrawnPictures(const QString& folder, QString* error) {
    const QDir dir(folder);
    // error must not be null: each failure writes it before returning false.
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create the folder ") + folder;
        return false;
    }
    for (auto it = kit::drawnPictures().cbegin(); it != kit::drawnPictures().cend(); ++it) {
        const QString name = kit::fileNameOf(it.key());
        const QImage image =
            it.value().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A picture without a see-through pixel is kept as opaque: it is then shown as it
        // is, with no look for see-through pixels and no conversion at each start.
        const QImage::Format format =
            kit::isOpaque(image) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        QFile file(dir.filePath(name));
        const quint32 header[4] = {kit::kPictureMagic, quint32(image.width()),
                                   quint32(image.height()), quint32(format)};
        // ok short-circuits, so a failed open or header skips the rows, and the loop stops at the
        // first short row.
        bool ok =
            file.open(QIODevice::WriteOnly) &&
            file.write(reinterpret_cast<const char*>(header), sizeof header) == kit::kHeaderBytes;
        for (int y = 0; ok && y < image.height(); ++y) {
            // Each row is exactly width × 4 bytes, the stride predrawn reads back.
            ok = file.write(reinterpret_cast<const char*>(image.constScanLine(y)),
                            image.width() * 4) == image.width() * 4;
        }
        if (!ok || !file.flush()) {
            *error = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
    }
    return true;
}

void releasePictureMemory() {
    kit::releaseMappedPictures();
}

void usePicturesFrom(const QString& folder) {
    // Affects only keys not yet in memory; an empty folder turns file lookup off.
    kit::pictureFolder() = folder;
}

}  // namespace stepview::assets
