#pragma once

// A practice view on the offscreen platform over a small library in a temporary drive root
// (video files whose content the scripted media engine never reads), with the library's
// practice memory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include "player/scripted_media_engine.h"
#include "practice/control_bar.h"
#include "practice/practice_window.h"
#include "practice/video_view.h"
#include "store/practice_memory.h"
#include "tests/support/test_library.h"

namespace stepview::testing {

class PracticeWindowFixture : public ::testing::Test {
protected:
    using Engine = player::testing::ScriptedMediaEngine;
    using Action = practice::Action;

    void SetUp() override {
        ASSERT_TRUE(drive.isValid());
        for (const QString& code : codes) writeVideo(code);
    }

    void TearDown() override { closeView(); }

    void writeVideo(const QString& code) {
        QFile file(drive.filePath("cvglim/av/" + code + ".mpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not decoded");
    }

    // Makes the engine as the program's factory would; setUp adjusts it before the view
    // uses it. The view makes the lesson's engine first, and a take's when the first take
    // opens.
    player::MediaEngineFactory factory() {
        return [this]() -> std::unique_ptr<player::MediaEngine> {
            auto made = std::make_unique<Engine>();
            if (setUpEngine) setUpEngine(*made);
            (engine ? takeEngine : engine) = made.get();
            return made;
        };
    }

    // Opens the view on codes[index] with a practice memory read afresh from the library.
    void open(int index = 1) {
        closeView();
        memory = std::make_unique<store::PracticeMemory>();
        memory->load();
        engine = takeEngine = nullptr;
        view = new practice::PracticeWindow(codes, index, factory(), *memory);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }

    // Closes the view (which writes the memory) and lets it go.
    void closeView() {
        if (view) view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view, Qt::Key(key), modifiers);
    }

    // The lesson plays on for frames frames.
    void playFrames(int frames) { engine->playFrames(frames); }

    // The colour at a point a tenth into the picture from its left edge, halfway down.
    QColor leftOfPicture() {
        practice::VideoView* video = view->videoView();
        const QImage shot = video->grab().toImage();
        const QRect frame = video->frameRect();
        return shot.pixelColor(frame.left() + frame.width() / 10, frame.center().y());
    }

    // The lesson's entry in the practice memory's file, as it stands on the disk.
    QJsonObject lessonOnDisk(const QString& code) const {
        QFile file(drive.filePath("cvglim/wd/practice.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value("lessons")
            .toObject()
            .value(code)
            .toObject();
    }

    QStringList codes{"A-0", "B-12", "C-3"};
    TestLibrary drive;
    std::function<void(Engine&)> setUpEngine;
    Engine* engine = nullptr;
    Engine* takeEngine = nullptr;
    std::unique_ptr<store::PracticeMemory> memory;
    QPointer<practice::PracticeWindow> view;
};

}  // namespace stepview::testing
