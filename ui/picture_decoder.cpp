#include "ui/picture_decoder.h"

#include <QFile>
#include <QImageReader>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>

namespace stepview::ui {

namespace {

// Pictures are shown stretched to boxes of a few hundred pixels: a larger one is decoded
// scaled down to fit this square (JPEG files are decoded at the smaller size itself), so
// that no picture is refused for the memory its full size would take.
constexpr int kLargestSide = 4096;

QImage readImage(const QString& hostPath) {
#ifdef Q_OS_UNIX
    // Only a regular file is read: a FIFO or a device put in a picture's place would never
    // end.
    const int fd =
        ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
#else
    QImageReader reader(hostPath);
#endif
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kLargestSide || size.height() > kLargestSide)) {
        reader.setScaledSize(size.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio));
    }
    return reader.read();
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
