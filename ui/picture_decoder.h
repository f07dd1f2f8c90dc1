#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

// Picture files decoded on a worker thread, so that the decoding runs while the window goes
// on with its work (laying out, showing itself) until the picture is painted.
namespace stepview::ui {

// One picture file being decoded. It becomes a pixmap, on the main thread, the first time it
// is needed; the boxes that show the same picture share it.
class DecodingPicture {
public:
    // Starts decoding the image file at hostPath.
    explicit DecodingPicture(const QString& hostPath);
    // Waits for the decoding the first time. A null pixmap when the file cannot be read.
    const QPixmap& pixmap();

private:
    std::future<QImage> image_;
    std::optional<QPixmap> pixmap_;
};

// Starts the decoding of picture files. The last file asked for is not decoded again while
// it is unchanged (the same size and time of last write).
class PictureDecoder {
public:
    std::shared_ptr<DecodingPicture> decode(const QString& hostPath);

private:
    // What tells one state of a file from another. Empty for a file that cannot be looked at.
    struct FileStamp {
        std::int64_t size = -1;
        std::int64_t written = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& hostPath);

    QString lastPath_;
    FileStamp lastStamp_;
    std::shared_ptr<DecodingPicture> last_;
};

}  // namespace stepview::ui
