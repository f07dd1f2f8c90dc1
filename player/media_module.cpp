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

}  // namespace

QString mediaModuleFile() {
    return QStringLiteral(STEPVIEW_MEDIA_MODULE_FILE);
}

MediaEngineFactory mediaModule(const QString& folder) {
    return [file = QDir(folder).filePath(mediaModuleFile())]() -> std::unique_ptr<MediaEngine> {
        // Where the file is missing, the loader's own reason names the last of the other
        // names it tried, not this one.
        if (!QFileInfo::exists(file)) failLoad(file, QStringLiteral("no such file"));
        // Loaded once per process and never unloaded: the engines it makes run its code.
        QLibrary module(file);
        if (!module.load()) failLoad(file, module.errorString());
        // (A symbol that is not there leaves the loader's reason at "Unknown error".)
        auto* make = reinterpret_cast<MakeMediaEngine*>(module.resolve(kMakeMediaEngineSymbol));
        if (!make)
            failLoad(file, QStringLiteral("it has no function %1").arg(kMakeMediaEngineSymbol));
        std::unique_ptr<MediaEngine> engine(make());
        if (!engine) failLoad(file, QStringLiteral("it made no media engine"));
        return engine;
    };
}

MediaEngineFactory mediaModule() {
    return mediaModule(QCoreApplication::applicationDirPath());
}

}  // namespace stepview::player
