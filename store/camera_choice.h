#pragma once

#include <QSize>
#include <QString>

// The camera the dancer chose in the practice view, its size and the delay of its picture,
// kept for the whole library (not a lesson's) in a file of ours beside the index.
namespace stepview::store {

inline const QString kCameraChoicePath = QStringLiteral("c:\\cvglim\\wd\\camera.json");

struct CameraChoice {
    QString id;             // empty: the first camera there is
    QSize size{1280, 720};  // the mode asked for
    int delayMs = 0;        // 0 to 60000

    bool operator==(const CameraChoice&) const = default;
};

// What the file holds; the defaults where it is missing, garbled (noted in notice, where
// given) or a field is of the wrong type or out of range.
CameraChoice readCameraChoice(QString* notice = nullptr);

// Writes the choice under the library lock, never waited for; the file's other keys are
// kept and a garbled file is set aside first. False, with what failed and the file, where
// it cannot be written.
bool writeCameraChoice(const CameraChoice& choice, QString* error);

}  // namespace stepview::store
