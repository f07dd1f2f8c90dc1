/*
 * Tests reading and writing the camera choice kept in a JSON file on a temporary drive. A missing
 * file reads as the default CameraChoice. A write replaces the chosen values but keeps the keys it
 * does not use, both at the top level and inside the camera object. A file that cannot be used
 * also reads as the defaults, and a notice naming the file comes back only when the file is
 * garbled.
 */
#include "store/camera_choice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

const QString kFile = QStringLiteral("cvglim/wd/camera.json");

class CameraChoiceTest : public TempDrive {};

TEST_F(CameraChoiceTest, TheChoiceIsKeptWithTheFilesOtherKeys) {
    EXPECT_EQ(readCameraChoice(), CameraChoice{}) << "a missing file: the defaults";
    writeFile(kFile, R"({"camera": {"id": "old", "zoom": 2}, "later": [1]})");
    const CameraChoice chosen{QStringLiteral("/dev/video2"), QSize(640, 480), 5000};
    QString error;
    ASSERT_TRUE(writeCameraChoice(chosen, &error)) << error.toStdString();
    EXPECT_EQ(readCameraChoice(), chosen);
    const QJsonObject top = QJsonDocument::fromJson(readFile(kFile)).object();
    EXPECT_EQ(top.value("later").toArray().size(), 1);
    EXPECT_EQ(top.value("camera").toObject().value("zoom").toInt(), 2);
}

TEST_F(CameraChoiceTest, AGarbledFileGivesTheDefaultsAndIsSetAsideAtTheNextWrite) {
    const struct {
        const char* what;
        QByteArray text;
        bool garbled;
    } cases[] = {
        {"not JSON", "{\"camera\": ", true},
        {"no camera object", R"({"other": {}})", true},
        {"fields out of range", R"({"camera": {"id": 3, "width": -5, "height": 480,
                                    "delayMs": 600000}})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case, so a .bad file left by an earlier case cannot count
        // for this one.
        QDir(onDrive("cvglim/wd")).removeRecursively();
        QDir().mkpath(onDrive("cvglim/wd"));
        writeFile(kFile, c.text);
        QString notice;
        EXPECT_EQ(readCameraChoice(&notice), CameraChoice{});
        // Out-of-range fields still give the defaults, but they raise no notice naming
        // camera.json.
        EXPECT_EQ(notice.contains("camera.json"), c.garbled) << notice.toStdString();
        QString error;
        ASSERT_TRUE(writeCameraChoice({{}, QSize(1280, 720), 2000}, &error)) << error.toStdString();
        EXPECT_EQ(readCameraChoice().delayMs, 2000);
        // The write that follows sets a garbled file aside as camera.json.bad; a file that parsed
        // but held out-of-range fields gets no such copy.
        EXPECT_EQ(QFile::exists(onDrive(kFile + ".bad")), c.garbled);
    }
}

}  // namespace
