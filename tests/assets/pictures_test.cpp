// Pictures drawn at build time and shown from their files: a file that fits its picture is
// shown as it stands; one that does not is never shown, the picture is drawn instead.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>

#include "assets/assets.h"

namespace stepview::assets {
namespace {

constexpr quint32 kMagic = 0x58505653;
const QRgb kStoredColour = qRgb(1, 2, 3);

// A picture file of one colour: magic, width, height, QImage format, then the pixels.
QByteArray pictureFile(QSize size, quint32 magic = kMagic, quint32 format = QImage::Format_RGB32) {
    const quint32 header[4] = {magic, quint32(size.width()), quint32(size.height()), format};
    QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < size.width() * size.height(); ++i) {
        bytes.append(reinterpret_cast<const char*>(&kStoredColour), sizeof kStoredColour);
    }
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QRgb centreOf(const QPixmap& picture) {
    const QImage image = picture.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

quint32 storedFormat(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(16);
    quint32 fields[4] = {};
    std::memcpy(fields, header.constData(), qMin<qsizetype>(header.size(), sizeof fields));
    return fields[3];
}

// Each picture is made once per process and kept, so one test goes through the cases, each
// on a picture of its own.
TEST(PicturesTest, AFileIsShownOnlyWhereItFitsItsPicture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QSize icon(kRoundIconSize, kRoundIconSize);
    writeFile(folder.filePath("splash.pixels"), pictureFile(kSplashSize));
    QByteArray shortFile = pictureFile(icon);
    shortFile.chop(1);
    writeFile(folder.filePath("icon_mainmenu.pixels"), shortFile);
    writeFile(folder.filePath("icon_readdocs.pixels"), pictureFile(icon, kMagic + 1));
    writeFile(folder.filePath("face_0.pixels"),
              pictureFile(QSize(kFaceSize, kFaceSize), kMagic, QImage::Format_Mono));
    usePicturesFrom(folder.path());

    const QPixmap splashShown = splash();
    ASSERT_EQ(splashShown.size(), kSplashSize);
    EXPECT_EQ(centreOf(splashShown), kStoredColour) << "a fitting file is shown";
    // Its pixels may leave memory once shown: they are read from the file again.
    releasePictureMemory();
    EXPECT_EQ(centreOf(splashShown), kStoredColour) << "after its memory was released";

    struct Case {
        const char* what;
        QPixmap shown;
        QSize size;
    };
    const Case drawnInstead[] = {
        {"a file one byte short", mainMenuIcon(), icon},
        {"a file of another kind", readDocsIcon(), icon},
        {"a picture format not kept in files", buttonFace(Face::MainMenu),
         QSize(kFaceSize, kFaceSize)},
    };
    for (const Case& c : drawnInstead) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.shown.size(), c.size);
        EXPECT_NE(centreOf(c.shown), kStoredColour);
    }
    // The next lesson's face has no file at all: drawn.
    EXPECT_FALSE(buttonFace(Face::LastLesson).isNull());
}

TEST(PicturesTest, WrittenPicturesKeepWhetherTheyAreOpaque) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    splash();        // opaque: black ground
    mainMenuIcon();  // see-through corners
    QString error;
    ASSERT_TRUE(writeDrawnPictures(folder.path(), &error)) << qPrintable(error);
    EXPECT_EQ(storedFormat(folder.filePath("splash.pixels")), quint32(QImage::Format_RGB32));
    EXPECT_EQ(storedFormat(folder.filePath("icon_mainmenu.pixels")),
              quint32(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace
}  // namespace stepview::assets
