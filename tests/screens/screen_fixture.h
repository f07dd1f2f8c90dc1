#pragma once

// A running program on the offscreen platform, with the platform doubles, a scripted
// player and a lesson library in a temporary drive root.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "app/screens.h"
#include "platform/testing/recording_services.h"
#include "player/scripted_player.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "tests/support/test_library.h"

namespace stepview::testing {

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drive.isValid()); }

    void TearDown() override {
        screens.reset();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the settings record with the given start-in-viewer switch.
    static void writeSettings(const QString& valueA) {
        writeIndexRecords({{store::kSettingsRecordNo, record({{store::Field::ValueA, valueA}})}});
    }

    // Creates the program and its screens without starting it. Each run starts with empty
    // records of what was started, opened and ended.
    void makeProgram(const LayoutProfile& profile, QSize screen) {
        screens.reset();
        doubles.launcher.started.clear();
        doubles.exit.ends = 0;
        doubles.exit.failedEnds = 0;
        doubles.exit.failures.clear();
        doubles.shell.openedUrls.clear();
        doubles.shell.openedFiles.clear();
        doubles.shell.minimized.clear();
        doubles.screen.size = screen;
        program = std::make_unique<Program>(Program{
            .profile = profile,
            .os = doubles.services(),
            .makePlayer = [this](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
                auto made = std::make_unique<player::ScriptedPlayer>(window);
                scriptedPlayer = made.get();
                return made;
            },
        });
        screens = std::make_unique<Screens>(*program);
    }

    // Starts the program as its main does: the menu is shown, which loads it.
    void start(const LayoutProfile& profile, QSize screen) {
        makeProgram(profile, screen);
        screens->form(ScreenId::Menu).showForm();
    }

    // Lets discarded screens go, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    bool loaded(ScreenId id) const { return screens->isLoaded(id); }
    // The screen's own visible flag (false for a hidden or absent screen).
    bool shown(ScreenId id) const {
        const ui::Form* form = screens->existing(id);
        return form && form->isLoaded() && !form->isHidden();
    }

    TestLibrary drive;
    platform::testing::RecordingServices doubles;
    std::unique_ptr<Program> program;
    std::unique_ptr<Screens> screens;
    player::ScriptedPlayer* scriptedPlayer = nullptr;
};

}  // namespace stepview::testing
