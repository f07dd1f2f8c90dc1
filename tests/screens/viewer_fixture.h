#pragma once

// The viewer window on the offscreen platform, made directly (no other screen is loaded),
// with the platform doubles, the scripted player and a lesson library in a temporary drive
// root holding an index with the home lesson and a settings record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <ostream>

#include "platform/paths.h"
#include "platform/testing/recording_services.h"
#include "player/scripted_player.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "tests/screens/build_param.h"
#include "tests/screens/mouse.h"
#include "tests/support/test_library.h"
#include "viewer/viewer_screen.h"

namespace stepview::testing {

// True when a lies in front of b (both children of one window): Qt keeps a widget's
// children in stacking order, back first.
inline bool inFront(const QWidget* a, const QWidget* b) {
    const QObjectList& children = a->parentWidget()->children();
    return children.indexOf(const_cast<QWidget*>(a)) > children.indexOf(const_cast<QWidget*>(b));
}

// A library of lessons in slots 1, 2, ... with record 1's ValueB given; each lesson's
// description is "About " + code.
inline void writeLessons(const QStringList& codes, const QString& valueB = QString()) {
    QFile::remove(platform::findPath(store::kIndexPath));
    store::RecordFile index;
    QString error;
    ASSERT_TRUE(index.open(store::kIndexPath, &error)) << error.toStdString();
    for (int i = 0; i < codes.size(); ++i) {
        store::LessonRecord made =
            record({{store::Field::Code, codes[i]},
                    {store::Field::Description, "About " + codes[i].trimmed()}});
        if (i == 0) made.setField(store::Field::ValueB, valueB);
        ASSERT_TRUE(index.write(i + 1, made, &error)) << error.toStdString();
    }
    ASSERT_TRUE(index.write(store::kSettingsRecordNo, store::LessonRecord(), &error));
}

// Codes "L-0", "L-1", ...
inline QStringList lessonCodes(int count) {
    QStringList codes;
    for (int i = 0; i < count; ++i) codes << QStringLiteral("L-%1").arg(i);
    return codes;
}

class ViewerFixture : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive.isValid());
        writeIndex();
        program = std::make_unique<Program>(Program{
            .profile = profileOf(GetParam()),
            .os = doubles.services(),
            .makePlayer = [this](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
                auto made = std::make_unique<player::ScriptedPlayer>(window);
                scripted = made.get();
                return made;
            },
        });
        makeViewer();
    }

    void makeViewer() {
        viewer = std::make_unique<ViewerScreen>(*program);
        // A play started by a click ends by itself instead of waiting for the test.
        scripted->setPlaysEndAfterReads(1);
    }

    // A fresh viewer over a fresh library, with nothing recorded yet.
    void restart() {
        viewer.reset();
        doubles = platform::testing::RecordingServices{};
        program->endOnUnload = false;
        ASSERT_TRUE(QDir(drive.path()).mkpath(QStringLiteral("cvglim/wd")));
        writeIndex();
        makeViewer();
    }

    void TearDown() override {
        viewer.reset();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The home lesson in slot 1 and a settings record whose every field is set, so that a
    // change to any field but ValueB shows.
    static void writeIndex() {
        using store::Field;
        writeIndexRecords({
            {1, record({{Field::Code, QStringLiteral("A-0")},
                        {Field::ValueB, QStringLiteral("3")},
                        {Field::Description, QStringLiteral("Basic step")}})},
            {store::kSettingsRecordNo,
             record({{Field::Code, QStringLiteral("SETTINGS")},
                     {Field::Mark, QStringLiteral("x")},
                     {Field::ValueA, QStringLiteral("1")},
                     {Field::ValueB, QStringLiteral("7")},
                     {Field::Description, QStringLiteral("kept as it is")}})},
        });
    }

    static QByteArray indexBytes() {
        QFile file(platform::findPath(store::kIndexPath));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    // The index with the 4 bytes of the settings record's ValueB replaced.
    static QByteArray withValueB(QByteArray index, const QByteArray& valueB) {
        const store::FieldSpan span = store::spanOf(store::Field::ValueB);
        const qsizetype at =
            qsizetype(store::kSettingsRecordNo - 1) * store::LessonRecord::kSize + span.offset;
        index.replace(at, span.width, valueB);
        return index;
    }

    // Shows the window (which loads it) and waits until it can take mouse input.
    void showViewer() {
        viewer->showForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        scripted->clearLog();
    }

    void fillList(int entries) {
        for (int i = 0; i < entries; ++i)
            viewer->lessonList->addItem(QStringLiteral("L-%1").arg(i));
    }

    TestLibrary drive;
    platform::testing::RecordingServices doubles;
    std::unique_ptr<Program> program;
    std::unique_ptr<ViewerScreen> viewer;
    player::ScriptedPlayer* scripted = nullptr;
};

}  // namespace stepview::testing
