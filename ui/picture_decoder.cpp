#include "ui/picture_decoder.h"

#include <QImageReader>

#include <filesystem>
#include <system_error>

namespace stepview::ui {

namespace {

QImage readImage(const QString& hostPath) {
    return QImageReader(hostPath).read();
}

}  // namespace

DecodingPicture::DecodingPicture(const QString& hostPath) {
    try {
        image_ = std::async(std::launch::async, readImage, hostPath);
    } catch (const std::system_error&) {
        // No thread to be had: the picture is decoded when it is first needed.
        image_ = std::async(std::launch::deferred, readImage, hostPath);
    }
}

const QPixmap& DecodingPicture::pixmap() {
    if (!pixmap_) pixmap_ = QPixmap::fromImage(image_.get());
    return *pixmap_;
}

std::shared_ptr<DecodingPicture> PictureDecoder::decode(const QString& hostPath) {
    const FileStamp stamp = stampOf(hostPath);
    if (!last_ || hostPath != lastPath_ || stamp != lastStamp_ || stamp == FileStamp{}) {
        last_ = std::make_shared<DecodingPicture>(hostPath);
        lastPath_ = hostPath;
        lastStamp_ = stamp;
    }
    return last_;
}

PictureDecoder::FileStamp PictureDecoder::stampOf(const QString& hostPath) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path path(hostPath.toStdU16String());
    const auto size = fs::file_size(path, failed);
    if (failed) return {};
    const auto written = fs::last_write_time(path, failed);
    if (failed) return {};
    return {
        static_cast<std::int64_t>(size),
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count()};
}

}  // namespace stepview::ui
