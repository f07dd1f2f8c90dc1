/*
 * Reads a file as a picture with Qt's image readers alone, judging the format by content and
 * decoding it whole. The result gives why a file is refused, and whether it is a JPEG that Qt
 * reads.
 */
#include "media/picture_probe.h"

#include <QFileInfo>
#include <QImageReader>

namespace stepview::media {

PictureFacts probePicture(const QString& path, QImage* image) {
    PictureFacts facts;
    const QFileInfo file(path);
    if (!file.exists()) {
        facts.problem = QStringLiteral("no such file");
        return facts;
    }
    if (!file.isFile()) {
        facts.problem = QStringLiteral("not a picture: not a plain file");
        return facts;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QImage read = reader.read();
    if (read.isNull()) {
        facts.problem = QStringLiteral("not a picture: ") + reader.errorString();
        return facts;
    }
    // Compares against Qt's format names, which can be either "jpeg" or "jpg".
    facts.isJpeg = format == "jpeg" || format == "jpg";
    if (image) *image = read;
    return facts;
}

}  // namespace stepview::media
