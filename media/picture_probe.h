#pragma once

#include <QImage>
#include <QString>

// Which picture a file holds, by Qt's image readers: no GStreamer, so that the programs take
// a lesson's picture in without the media module.
namespace stepview::media {

struct PictureFacts {
    // Empty when Qt reads a picture from the file; otherwise why not.
    QString problem;
    // The file is a JPEG that Qt reads: it can be stored as it is.
    bool isJpeg = false;
};

// Reads the picture in the file whole, so that a file that only begins like a picture is
// refused too; image is set to it where the caller asks.
PictureFacts probePicture(const QString& path, QImage* image = nullptr);

}  // namespace stepview::media
