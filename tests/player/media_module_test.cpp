// The media layer as a module: the loader's reports, and a player whose media layer cannot
// be made. In process, on the offscreen platform, without the module.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "player/media_module.h"
#include "player/qt_video_player.h"

namespace stepview::player {
namespace {

const QString kLesson = QStringLiteral("c:\\cvglim\\av\\A-1.mpg");

QString whatThrown(const MediaEngineFactory& make) {
    try {
        make();
    } catch (const PlayerError& failure) {
        return QString::fromStdString(failure.what());
    }
    return QString();
}

// A folder without the module, and one whose module file is no library: one line that
// names the file and says why.
TEST(MediaModuleTest, ALoadThatFailsNamesTheModuleFileAndTheReason) {
    const struct {
        const char* name;
        QByteArray content;  // empty: no file
        QString reason;      // a part of the reason given
    } cases[] = {
        {"missing", {}, QStringLiteral("no such file")},
        {"no library", QByteArray(256, 'x'), QStringLiteral("ELF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = QDir(folder.path()).filePath(mediaModuleFile());
        if (!c.content.isEmpty()) {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.write(c.content);
        }
        const QString what = whatThrown(mediaModule(folder.path()));
        EXPECT_TRUE(what.startsWith("Cannot load the media module " + file + ": "))
            << what.toStdString();
        EXPECT_TRUE(what.contains(c.reason)) << what.toStdString();
        EXPECT_FALSE(what.contains('\n'));
    }
}

TEST(MediaModuleTest, AModuleWithoutItsEntryPointIsReported) {
    const QString folder = QStringLiteral(STEPVIEW_MODULE_WITHOUT_ENTRY_DIR);
    const QString what = whatThrown(mediaModule(folder));
    EXPECT_TRUE(what.startsWith("Cannot load the media module " +
                                QDir(folder).filePath(mediaModuleFile()) + ": "))
        << what.toStdString();
    EXPECT_TRUE(what.contains(kMakeMediaEngineSymbol)) << what.toStdString();
    try {
        mediaChecksModule(folder)();
        ADD_FAILURE() << "no media checks without their entry point";
    } catch (const PlayerError& failure) {
        EXPECT_TRUE(QString::fromStdString(failure.what()).contains(kMakeMediaChecksSymbol))
            << failure.what();
    }
}

// The media checks of a lesson's intake come from the module as the engine does: the
// programs link no GStreamer.
TEST(MediaModuleTest, TheModulesMediaChecksTellAVideoFromAText) {
    const std::unique_ptr<media::MediaChecks> checks =
        mediaChecksModule(QStringLiteral(STEPVIEW_MEDIA_MODULE_DIR))();
    ASSERT_TRUE(checks);
    const media::VideoFacts video =
        checks->probeVideo(QStringLiteral(STEPVIEW_TOOL_MEDIA "/lesson.mpg"));
    EXPECT_EQ(video.problem, QString());
    EXPECT_GT(video.durationMs, 0);
    EXPECT_TRUE(checks->probeVideo(QStringLiteral(STEPVIEW_TOOL_MEDIA "/notes.txt"))
                    .problem.startsWith(QStringLiteral("not a video")));
}

TEST(MediaModuleTest, TheModuleIsLookedForBesideTheProgram) {
    const QString what = whatThrown(mediaModule());
    EXPECT_TRUE(
        what.contains(QDir(QCoreApplication::applicationDirPath()).filePath(mediaModuleFile())))
        << what.toStdString();
}

// A player whose media layer cannot be made: the calls that need it throw what the factory
// said, every time, and the factory is not tried again; the others go on as without a video.
class FailingMediaTest : public ::testing::Test {
protected:
    MediaEngineFactory failing() {
        return [this]() -> std::unique_ptr<MediaEngine> {
            ++tries_;
            throw PlayerError("Cannot load the media module /x/libstepview-media.so: gone");
        };
    }

    void expectFailingCalls(QtVideoPlayer& player) {
        const std::string why = "Cannot load the media module /x/libstepview-media.so: gone";
        for (int round = 0; round < 2; ++round) {
            try {
                player.setURL(kLesson);
                ADD_FAILURE() << "setURL did not throw";
            } catch (const PlayerError& failure) {
                EXPECT_EQ(failure.what(), why);
            }
            try {
                player.controls().play();
                ADD_FAILURE() << "play did not throw";
            } catch (const PlayerError& failure) {
                EXPECT_EQ(failure.what(), why);
            }
        }
        EXPECT_EQ(player.playState(), Stopped);
        EXPECT_EQ(player.position(), 0);
        EXPECT_NO_THROW(player.controls().stop());
        EXPECT_NO_THROW(player.controls().pause());
        EXPECT_NO_THROW(player.settings().setMute(true));
        EXPECT_TRUE(player.settings().mute());
        EXPECT_NO_THROW(player.setURL(QString()));
        EXPECT_FALSE(player.hasMediaBackend());
        EXPECT_EQ(tries_, 1);
    }

    QWidget window_;
    int tries_ = 0;
};

TEST_F(FailingMediaTest, ACallBeforeTheFirstPaintReportsTheFailure) {
    QtVideoPlayer player(&window_, failing());
    expectFailingCalls(player);
}

// Made just after the window's first paint, from the event loop: the failure waits there
// for the next call that needs the media layer.
TEST_F(FailingMediaTest, AFailureAfterTheFirstPaintIsReportedByTheNextCall) {
    QtVideoPlayer player(&window_, failing());
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    ASSERT_TRUE(QTest::qWaitFor([this] { return tries_ > 0; }));
    EXPECT_EQ(player.playState(), Stopped);
    expectFailingCalls(player);
}

}  // namespace
}  // namespace stepview::player
