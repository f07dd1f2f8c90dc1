#include <QFileInfo>
#include <memory>
#include <vector>

#include "store/host_path.h"
#include "store/media_staging.h"
#include "tests/store/temp_drive.h"

namespace {

using stepview::store::MediaFolderNames;
using stepview::store::StagedMedia;

class MediaStagingTest : public TempDrive {};

// Files flushed together end as each flushed alone: closed, whole, and put in place under
// their names; a file already flushed passes again.
TEST_F(MediaStagingTest, FilesFlushedTogetherArePlacedWhole) {
    for (const int count : {1, 2, 9, 40}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<StagedMedia>> staged;
        QList<StagedMedia*> files;
        for (int n = 0; n < count; ++n) {
            staged.push_back(std::make_unique<StagedMedia>());
            StagedMedia& file = *staged.back();
            QString error;
            ASSERT_TRUE(file.create(&error)) << error.toStdString();
            ASSERT_EQ(file.file().write(QByteArray(1000 + n, char('a' + n % 26))), 1000 + n);
            ASSERT_TRUE(file.finish(&error)) << error.toStdString();
            files << &file;
        }
        QString error;
        ASSERT_TRUE(StagedMedia::syncAll(files, &error)) << error.toStdString();
        ASSERT_TRUE(StagedMedia::syncAll(files, &error)) << error.toStdString();
        for (int n = 0; n < count; ++n) {
            EXPECT_FALSE(staged[n]->file().isOpen());
            const QString name = QStringLiteral("F-%1.mpg").arg(n);
            ASSERT_TRUE(staged[n]->placeAs("c:\\cvglim\\av\\" + name, &error))
                << error.toStdString();
            EXPECT_EQ(readFile("cvglim/av/" + name), QByteArray(1000 + n, char('a' + n % 26)));
        }
        EXPECT_EQ(allFiles().filter(QStringLiteral(".stage-")), QStringList());
        ASSERT_TRUE(QDir(onDrive("cvglim/av")).removeRecursively());
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av")));
    }
}

// A file of the batch that was never written is refused before any is flushed.
TEST_F(MediaStagingTest, ABatchWithAFileNeverWrittenIsRefused) {
    StagedMedia written, never;
    QString error;
    ASSERT_TRUE(written.create(&error)) << error.toStdString();
    ASSERT_TRUE(written.finish(&error)) << error.toStdString();
    EXPECT_FALSE(StagedMedia::syncAll({&written, &never}, &error));
    EXPECT_EQ(error, QStringLiteral("no temporary media file"));
    EXPECT_TRUE(QFileInfo::exists(written.hostPath()));
}

// The names read once find each target as a look-up on the disk finds it: an existing file
// whatever the letter case of its name, a new one under the name given.
TEST_F(MediaStagingTest, NamesReadOnceFindWhatTheDiskFinds) {
    writeFile("cvglim/av/b-2.jpg", "old");
    writeFile("cvglim/av/C-3.mpg", "old");
    writeFile("cvglim/av/d-4.JPG", "old");
    writeFile("cvglim/wd/wd.ddt", "index");
    const MediaFolderNames names;
    const char* paths[] = {
        "c:\\cvglim\\av\\B-2.jpg", "c:\\cvglim\\av\\b-2.jpg", "c:\\cvglim\\av\\C-3.mpg",
        "c:\\cvglim\\av\\c-3.MPG", "c:\\cvglim\\av\\D-4.jpg", "c:\\cvglim\\av\\E-5.jpg",
        "C:\\CVGLIM\\AV\\E-5.jpg", "c:\\cvglim\\wd\\WD.DDT",  "c:\\cvglim\\av\\",
    };
    for (const char* path : paths) {
        EXPECT_EQ(names.pathForWriting(path), stepview::store::pathForWriting(path)) << path;
    }
    EXPECT_EQ(names.pathForWriting("c:\\cvglim\\av\\B-2.jpg"), onDrive("cvglim/av/b-2.jpg"));
    EXPECT_EQ(names.pathForWriting("c:\\cvglim\\av\\E-5.jpg"), onDrive("cvglim/av/E-5.jpg"));
}

}  // namespace
