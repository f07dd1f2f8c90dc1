// A start without a lesson library: the window that makes one, in-process, with stand-ins for
// the folder chooser and the messages, and small scripts standing in for the demo maker.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "app/first_start_window.h"
#include "app/menu_screen.h"
#include "library/index_image.h"
#include "media/media_probe.h"
#include "platform/paths.h"
#include "tests/screens/screen_fixture.h"

namespace stepview::testing {
namespace {

struct Told {
    QString title;
    QString text;
};

class FirstStart : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim"))).removeRecursively());
        ASSERT_TRUE(work.isValid());
    }
    void TearDown() override {
        watch.reset();
        ScreenFixture::TearDown();
    }

    // Runs script on the first-start window once it shows: it runs modally within the
    // start, which returns when the window is closed. The user's messages are recorded.
    void whenWindowShows(std::function<void(FirstStartWindow&)> script) {
        watch = std::make_unique<QTimer>();
        watch->setInterval(10);
        QObject::connect(watch.get(), &QTimer::timeout, [this, script] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<FirstStartWindow*>(widget);
                if (!window || !window->isVisible()) continue;
                watch->stop();
                shownWindow = true;
                window->tell = [this](QWidget*, const QString& title, const QString& text) {
                    told.append({title, text});
                };
                // The media checks linked in: no media module lies beside the tests.
                window->makeMediaChecks = [] { return std::make_unique<media::MediaProbe>(); };
                window->chooseHome = [this](QWidget*, const QStringList& files) {
                    homeAsked << files;
                    return homeAnswer;
                };
                script(*window);
                return;
            }
        });
        watch->start();
    }

    // A script that quits the window once its work has ended, whatever came of it.
    static void quitAfterWork(FirstStartWindow& window) {
        QObject::connect(&window, &FirstStartWindow::workEnded, &window, [&window] {
            QTimer::singleShot(0, window.quitButton, &QPushButton::click);
        });
    }

    QString writeScript(const QString& name, const QByteArray& body) {
        const QString path = work.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    bool libraryExists() const { return QFileInfo::exists(platform::hostPath(store::kIndexPath)); }

    QTemporaryDir work;
    std::unique_ptr<QTimer> watch;
    bool shownWindow = false;
    QList<Told> told;
    // The files offered for the home lesson at each question, and the answer given.
    QList<QStringList> homeAsked;
    int homeAnswer = -1;
};

// Without the index folder or without the drive root itself, the window replaces the error
// report; it says where the library belongs, and Quit ends as the report did.
TEST_F(FirstStart, ShowsWhereTheLibraryBelongsAndQuitEndsAsAFailure) {
    for (const bool driveRootExists : {true, false}) {
        SCOPED_TRACE(driveRootExists ? "no index folder" : "no drive root");
        const QString root = drive.path() + QStringLiteral("/fresh");
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(root));
        QDir(root).removeRecursively();
        if (driveRootExists) QDir(root).mkpath(QStringLiteral("cvglim"));
        shownWindow = false;
        QString where;
        whenWindowShows([&where](FirstStartWindow& window) {
            where = window.where->text();
            EXPECT_EQ(window.demoButton->text(), QStringLiteral("Make the demo library"));
            EXPECT_EQ(window.importButton->text(),
                      QStringLiteral("Import lessons from a folder\u2026"));
            EXPECT_EQ(window.quitButton->text(), QStringLiteral("Quit"));
            window.quitButton->click();
        });
        start(profile1024(), {1024, 768});
        EXPECT_TRUE(shownWindow);
        EXPECT_TRUE(where.contains(root + QStringLiteral("/cvglim/"))) << where.toStdString();
        EXPECT_TRUE(where.contains(QStringLiteral("wd.ddt"))) << where.toStdString();
        EXPECT_TRUE(doubles.exit.failures.isEmpty()) << "no error report";
        EXPECT_EQ(doubles.exit.failedEnds, 1);
        EXPECT_FALSE(libraryExists());
    }
}

// A folder with one video: an empty library is made, the video becomes a lesson with a
// frame for its picture, the report names it, and the program starts as usual.
TEST_F(FirstStart, ImportFromAFolderThenStartsAsUsual) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(STEPVIEW_TEST_VIDEO), work.filePath("B-12.mpg")));
    whenWindowShows([this](FirstStartWindow& window) {
        window.chooseFolder = [this](QWidget*) { return work.path(); };
        window.importButton->click();
    });
    start(profile1024(), {1024, 768});
    ASSERT_TRUE(shownWindow);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].title, QStringLiteral("Lessons imported"));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("added B-12"))) << told[0].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(drive.filePath(QStringLiteral("cvglim/av/B-12.mpg"))));
    EXPECT_TRUE(QFileInfo::exists(drive.filePath(QStringLiteral("cvglim/av/B-12.jpg"))));
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
    EXPECT_EQ(doubles.exit.failedEnds, 0);
    EXPECT_TRUE(shown(ScreenId::Menu));
}

// Where no video would be the home lesson A-0 by its name, the import asks which one is: that
// one goes in first, as A-0. With none chosen, the report says how to have one. A video named
// A-0 is the home lesson without a question.
TEST_F(FirstStart, TheImportAsksWhichVideoIsTheHomeLesson) {
    const struct {
        const char* name;
        QStringList files;
        int answer;
        QList<QStringList> asked;
        const char* home;  // the description of A-0; empty for none
    } cases[] = {
        {"the second chosen",
         {"Basic step.mpg", "Cumbia.mpg"},
         1,
         {{"Basic step.mpg", "Cumbia.mpg"}},
         "Cumbia"},
        {"none chosen", {"Basic step.mpg"}, -1, {{"Basic step.mpg"}}, ""},
        {"one named A-0", {"A-0.mpg", "Basic step.mpg"}, 1, {}, "A-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim"))).removeRecursively());
        QTemporaryDir folder;
        for (const QString& name : c.files)
            ASSERT_TRUE(QFile::copy(QStringLiteral(STEPVIEW_TEST_VIDEO), folder.filePath(name)));
        told.clear();
        homeAsked.clear();
        homeAnswer = c.answer;
        whenWindowShows([&folder](FirstStartWindow& window) {
            window.chooseFolder = [&folder](QWidget*) { return folder.path(); };
            window.importButton->click();
        });
        start(profile1024(), {1024, 768});
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(homeAsked, c.asked);
        library::IndexImage index;
        QString error;
        ASSERT_TRUE(index.load(&error)) << error.toStdString();
        const QString message = told[0].text.section(QStringLiteral("\n\n"), 0, 0);
        const bool noHomeSaid = message.contains(
            QStringLiteral("No lesson is the home lesson A-0, the lesson the viewer starts from"));
        if (*c.home) {
            EXPECT_EQ(index.slotOf(QStringLiteral("A-0")), 1);
            EXPECT_EQ(index.record(1).description().trimmed(), QLatin1String(c.home));
            EXPECT_FALSE(noHomeSaid) << message.toStdString();
        } else {
            EXPECT_EQ(index.slotOf(QStringLiteral("A-0")), 0);
            EXPECT_TRUE(noHomeSaid) << message.toStdString();
        }
        EXPECT_NE(index.slotOf(QStringLiteral("Basic-step")), 0);
    }
}

// A folder from which nothing can be added: the report says so, the empty library made for
// it goes again (the demo library can still be made), and the window stays.
TEST_F(FirstStart, AnImportThatAddsNothingReturnsToTheWindow) {
    QFile notes(work.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Steps to practise\n");
    notes.close();
    whenWindowShows([this](FirstStartWindow& window) {
        window.chooseFolder = [this](QWidget*) { return work.path(); };
        quitAfterWork(window);
        window.importButton->click();
    });
    start(profile1024(), {1024, 768});
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].title, QStringLiteral("No lessons were imported"));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("skipped notes.txt")))
        << told[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(drive.filePath(QStringLiteral("cvglim/wd"))));
    EXPECT_EQ(doubles.exit.failedEnds, 1) << "Quit after the report";
}

// The media checks, with a user who presses Cancel while the second video is looked at.
class CancelAtSecondVideo final : public media::MediaChecks {
public:
    explicit CancelAtSecondVideo(QWidget* window) : window_(window) {}
    media::VideoFacts probeVideo(const QString& path, const media::KeepGoing& keepGoing) override {
        return probe_.probeVideo(path, keepGoing);
    }
    media::VideoFacts probeVideoWithFrame(const QString& path, QImage* frame, QString* frameProblem,
                                          const media::KeepGoing& keepGoing) override {
        if (++videos_ == 2) {
            QMetaObject::invokeMethod(
                window_,
                [this] {
                    window_->findChild<QProgressDialog*>()->findChild<QPushButton*>()->click();
                },
                Qt::BlockingQueuedConnection);
        }
        return probe_.probeVideoWithFrame(path, frame, frameProblem, keepGoing);
    }
    QImage frameAt(const QString& path, qint64 positionMs, QString* problem,
                   const media::KeepGoing& keepGoing) override {
        return probe_.frameAt(path, positionMs, problem, keepGoing);
    }

private:
    QWidget* window_;
    media::MediaProbe probe_;
    int videos_ = 0;
};

// Cancel ends the import after the lesson under way: the first video is a lesson, the second
// and third are not, and the report says so.
TEST_F(FirstStart, CancelEndsTheImportAfterTheLessonUnderWay) {
    for (const char* name : {"A-1.mpg", "A-2.mpg", "A-3.mpg"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(STEPVIEW_TEST_VIDEO), work.filePath(name)));
    whenWindowShows([this](FirstStartWindow& window) {
        window.chooseFolder = [this](QWidget*) { return work.path(); };
        window.makeMediaChecks = [&window] {
            return std::make_unique<CancelAtSecondVideo>(&window);
        };
        window.importButton->click();
    });
    start(profile1024(), {1024, 768});
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].title, QStringLiteral("Lessons imported"));
    EXPECT_TRUE(told[0].text.startsWith(QStringLiteral("1 of 3 files added")))
        << told[0].text.toStdString();
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("added A-1")));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("Cancelled: 2 files not imported.")))
        << told[0].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(drive.filePath(QStringLiteral("cvglim/av/A-1.mpg"))));
    EXPECT_FALSE(QFileInfo::exists(drive.filePath(QStringLiteral("cvglim/av/A-2.mpg"))));
    EXPECT_EQ(QDir(drive.filePath(QStringLiteral("cvglim/av")))
                  .entryList({QStringLiteral(".stage-*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(shown(ScreenId::Menu));
}

// Choosing no folder changes nothing.
TEST_F(FirstStart, ACancelledFolderChoiceChangesNothing) {
    whenWindowShows([](FirstStartWindow& window) {
        window.chooseFolder = [](QWidget*) { return QString(); };
        window.importButton->click();
        window.quitButton->click();
    });
    start(profile1024(), {1024, 768});
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(drive.filePath(QStringLiteral("cvglim"))));
    EXPECT_EQ(doubles.exit.failedEnds, 1);
}

// The demo maker runs as a process: one that makes a library leads to the usual start; one
// that fails, or cannot be started, is reported with what it said, and the window stays.
struct DemoCase {
    const char* name;
    const char* script;  // "" for a program that does not exist
    bool makesLibrary;
    const char* reported;
};

class DemoLibrary : public FirstStart, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoLibrary, RunsTheMakerAndStartsOrSaysWhatFailed) {
    const DemoCase c = GetParam();
    QByteArray body = c.script;
    body.replace("TOOL", STEPVIEW_LIBRARY_TOOL);
    const QString program = *c.script ? writeScript(QStringLiteral("demo"), body)
                                      : work.filePath(QStringLiteral("absent"));
    whenWindowShows([&program, &c](FirstStartWindow& window) {
        window.demoProgram = program;
        if (!c.makesLibrary) quitAfterWork(window);
        window.demoButton->click();
    });
    start(profile1024(), {1024, 768});
    EXPECT_EQ(libraryExists(), c.makesLibrary);
    if (c.makesLibrary) {
        EXPECT_TRUE(told.isEmpty());
        EXPECT_EQ(doubles.exit.failedEnds, 0);
        EXPECT_TRUE(shown(ScreenId::Menu));
    } else {
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].title, QStringLiteral("The demo library was not made"));
        EXPECT_TRUE(told[0].text.contains(QString::fromLatin1(c.reported)))
            << told[0].text.toStdString();
        EXPECT_EQ(doubles.exit.failedEnds, 1);
    }
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Maker, DemoLibrary,
    ::testing::Values(DemoCase{"makes", "echo drawing the lessons\nexec TOOL init\n", true, ""},
                      DemoCase{"fails", "echo 'convert: not found' >&2\nexit 3\n", false,
                               "convert: not found"},
                      DemoCase{"fails_quietly", "exit 3\n", false, "exit code 3"},
                      DemoCase{"ends_without_index", "exit 0\n", false, "without making the index"},
                      DemoCase{"absent", "", false, "could not be started"}),
    [](const ::testing::TestParamInfo<DemoCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stepview::testing
