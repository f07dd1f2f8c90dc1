/*
 * Loads and saves the camera choice as an object under the "camera" key of a JSON file. Reading
 * falls back field by field to CameraChoice's defaults. Writing takes the library lock and
 * replaces only the four fields, so the file's other content is kept.
 */
#include "store/camera_choice.h"

#include <QJsonObject>

#include "store/json_file.h"
#include "store/library_lock.h"

namespace stepview::store {

namespace {

const QString kTopKey = QStringLiteral("camera");
const QString kWhat = QStringLiteral("camera choice");

int readInt(const QJsonObject& object, const QString& key, int low, int high, int fallback) {
    const QJsonValue value = object.value(key);
    // A value that is not a number, or lies outside low to high, gives the fallback. A number in
    // range is truncated, so 720.9 gives 720.
    if (!value.isDouble()) return fallback;
    const double number = value.toDouble();
    return number >= low && number <= high ? int(number) : fallback;
}

}  // namespace

CameraChoice readCameraChoice(QString* notice) {
    CameraChoice choice;
    const JsonFileRead read = readJsonFile(kCameraChoicePath, kTopKey, kWhat);
    // Only an unreadable file produces a notice; a missing file quietly yields the defaults.
    if (read.outcome == JsonFileRead::Outcome::Unreadable && notice) *notice = read.error;
    if (read.outcome != JsonFileRead::Outcome::Read) return choice;
    const QJsonObject camera = read.top.value(kTopKey).toObject();
    if (camera.value(QStringLiteral("id")).isString())
        choice.id = camera.value(QStringLiteral("id")).toString();
    const int width = readInt(camera, QStringLiteral("width"), 16, 16384, 0);
    const int height = readInt(camera, QStringLiteral("height"), 16, 16384, 0);
    // If either dimension is out of range, both keep the default size, so a half-valid size is
    // never taken.
    if (width > 0 && height > 0) choice.size = QSize(width, height);
    choice.delayMs = readInt(camera, QStringLiteral("delayMs"), 0, 60000, 0);
    return choice;
}

bool writeCameraChoice(const CameraChoice& choice, QString* error) {
    LibraryLock lock;
    if (!lock.lock(error, 0)) return false;
    QJsonObject top;
    if (!readJsonFileForChange(kCameraChoicePath, kTopKey, kWhat, &top, error)) return false;
    // Other keys inside the camera object survive, since insert replaces only the named ones.
    QJsonObject camera = top.value(kTopKey).toObject();
    camera.insert(QStringLiteral("id"), choice.id);
    camera.insert(QStringLiteral("width"), choice.size.width());
    camera.insert(QStringLiteral("height"), choice.size.height());
    camera.insert(QStringLiteral("delayMs"), choice.delayMs);
    top.insert(kTopKey, camera);
    return writeJsonFile(kCameraChoicePath, top, error);
}

}  // namespace stepview::store
