// Draws, at build time, every picture one build's screens show, and writes them with their
// resource list for that build's executable (see assets::writeDrawnPictures). The screens
// are made as the program makes them, without being shown, so that exactly their pictures
// are drawn, by the same code that would draw them at run time.
//
//   QT_QPA_PLATFORM=offscreen stepview-render-pictures 1024|1280 <folder>
#include <QApplication>
#include <QTextStream>

#include "app/screens.h"
#include "assets/assets.h"
#include "platform/real_services.h"
#include "player/qt_video_player.h"
#include "program/layout_profile.h"
#include "program/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QString build = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (build != u"1024" && build != u"1280") {
        err << "usage: stepview-render-pictures 1024|1280 <folder>" << Qt::endl;
        return 2;
    }
    stepview::platform::RealServices real;
    stepview::Program program{
        .profile = build == u"1024" ? stepview::profile1024() : stepview::profile1280(),
        .os = real.services(),
        .makePlayer = [](QWidget* window) -> std::unique_ptr<stepview::player::VideoPlayer> {
            // The screens are never shown here: nothing plays, and the media layer is
            // never loaded.
            return std::make_unique<stepview::player::QtVideoPlayer>(
                window, []() -> std::unique_ptr<stepview::player::MediaEngine> {
                    throw stepview::player::PlayerError("no videos play while drawing pictures");
                });
        },
    };
    {
        stepview::Screens screens(program);
        for (const auto id : {stepview::ScreenId::Menu, stepview::ScreenId::Viewer,
                              stepview::ScreenId::Information}) {
            screens.form(id);
        }
    }
    QString error;
    if (!stepview::assets::writeDrawnPictures(QString::fromLocal8Bit(argv[2]), &error)) {
        err << "stepview-render-pictures: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
