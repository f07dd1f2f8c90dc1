#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "platform/paths.h"
#include "platform/services.h"
#include "player/media_engine.h"
#include "player/media_module.h"
#include "player/video_player.h"
#include "program/layout_profile.h"

namespace ui = stepview::ui;

// The program-wide declarations the three screens share.
namespace stepview {

namespace ui {
class Form;
}

enum class ScreenId { Menu, Viewer, Information };

// The one instance of each screen: created on first use, dropped by discard() so that the
// next use creates and loads a fresh one.
class ScreenDirectory {
public:
    virtual ~ScreenDirectory() = default;
    virtual ui::Form& form(ScreenId id) = 0;
    virtual bool isLoaded(ScreenId id) const = 0;
    virtual void discard(ScreenId id) = 0;
};

// Makes the viewer's video player on its window.
using PlayerFactory = std::function<std::unique_ptr<player::VideoPlayer>(QWidget* window)>;

struct Program {
    const LayoutProfile& profile;
    platform::Services os;
    PlayerFactory makePlayer;
    // Makes the practice view's media layer; empty: the viewer opens no practice view.
    player::MediaEngineFactory makeMediaEngine = {};
    // Makes the media checks of lessons taken in (a drop on the viewer, the first start's
    // import); empty: those of the media module beside the program.
    player::MediaChecksFactory makeMediaChecks = {};
    ScreenDirectory* screens = nullptr;

    // True: if the viewer or the information screen unloads now, the user closed its window
    // and the program ends. Code that unloads a screen while changing screens clears it
    // immediately before the unload.
    bool endOnUnload = false;

    // Starts an executable by its Windows path and ends the program at once, as the hand-over
    // at start-up and the returns to the main menu do. Where it cannot be started, says so
    // and ends all the same.
    void startAndEnd(const QString& windowsExePath) {
        if (!os.launcher.start(windowsExePath)) {
            os.exit.fail(QStringLiteral("Cannot start %1 (%2).")
                             .arg(windowsExePath, platform::executableHostPath(windowsExePath)));
            return;
        }
        os.exit.endNow();
    }

    // The last step of the viewer's and the information screen's unload handling.
    void endOnUnloadTest() {
        if (endOnUnload) {
            os.exit.endNow();
        } else {
            endOnUnload = true;
        }
    }
};

}  // namespace stepview
