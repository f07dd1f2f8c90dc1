#include "player/media_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "player/video_player.h"

namespace stepview::player {

namespace {

[[noreturn]] void failLoad(const QString& file, const QString& reason) {
    throw PlayerError(
        QStringLiteral("Cannot load the media module %1: %2").arg(file, reason).toStdString());
}

// The entry point symbol of the module file, loading the module (once per process, never
// unloaded: what it makes runs its code).
QFunctionPointer entryPoint(const QString& file, const char* symbol) {
    // Where the file is missing, the loader's own reason names the last of the other names
    // it tried, not this one.
    if (!QFileInfo::exists(file)) failLoad(file, QStringLiteral("no such file"));
    QLibrary module(file);
    if (!module.load()) failLoad(file, module.errorString());
    // (A symbol that is not there leaves the loader's reason at "Unknown error".)
    const QFunctionPointer entry = module.resolve(symbol);
    if (!entry) failLoad(file, QStringLiteral("it has no function %1").arg(symbol));
    return entry;
}

}  // namespace

QString mediaModuleFile() {
    return QStringLiteral(STEPVIEW_MEDIA_MODULE_FILE);
}

MediaEngineFactory mediaModule(const QString& folder) {
    return [file = QDir(folder).filePath(mediaModuleFile())]() -> std::unique_ptr<MediaEngine> {
        auto* make = reinterpret_cast<MakeMediaEngine*>(entryPoint(file, kMakeMediaEngineSymbol));
        std::unique_ptr<MediaEngine> engine(make());
        if (!engine) failLoad(file, QStringLiteral("it made no media engine"));
        return engine;
    };
}

MediaEngineFactory mediaModule() {
    return mediaModule(QCoreApplication::applicationDirPath());
}

MediaChecksFactory mediaChecksModule(const QString& folder) {
    return [file = QDir(folder).filePath(mediaModuleFile())]() {
        using MakeMediaChecks = media::MediaChecks*();
        auto* make = reinterpret_cast<MakeMediaChecks*>(entryPoint(file, kMakeMediaChecksSymbol));
        return std::unique_ptr<media::MediaChecks>(make());
    };
}

MediaChecksFactory mediaChecksModule() {
    return mediaChecksModule(QCoreApplication::applicationDirPath());
}

CameraFactory cameraModule(const QString& folder) {
    return [file = QDir(folder).filePath(mediaModuleFile())]() -> std::unique_ptr<Camera> {
        auto* make = reinterpret_cast<MakeCamera*>(entryPoint(file, kMakeCameraSymbol));
        std::unique_ptr<Camera> camera(make());
        if (!camera) failLoad(file, QStringLiteral("it made no camera"));
        return camera;
    };
}

CameraFactory cameraModule() {
    return cameraModule(QCoreApplication::applicationDirPath());
}

TakeRecorderFactory takeRecorderModule(const QString& folder) {
    return [file = QDir(folder).filePath(mediaModuleFile())]() -> std::unique_ptr<TakeRecorder> {
        auto* make = reinterpret_cast<MakeTakeRecorder*>(entryPoint(file, kMakeTakeRecorderSymbol));
        std::unique_ptr<TakeRecorder> recorder(make());
        if (!recorder) failLoad(file, QStringLiteral("it made no recorder"));
        return recorder;
    };
}

TakeRecorderFactory takeRecorderModule() {
    return takeRecorderModule(QCoreApplication::applicationDirPath());
}

}  // namespace stepview::player
