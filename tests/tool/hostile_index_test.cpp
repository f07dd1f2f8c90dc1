// Indexes made by other programs, or by accident: files that are no index, control
// characters in the text, codes that pass for other codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

class HostileIndexTest : public ToolTest {};

// Every command that reads the index refuses a wd.ddt that is no index. It exits 2 with a single
// error line, and the case fails if the command hangs or reads on.
TEST_F(HostileIndexTest, FilesThatAreNoIndexAreRefusedOnOneLine) {
    const QString path = onDrive(QStringLiteral("cvglim/wd/wd.ddt"));
    const struct {
        const char* name;
        std::function<bool()> make;
        const char* fragment;
    } cases[] = {
        {"fifo", [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "wd.ddt: not a regular file"},
        {"device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); },
         "wd.ddt: not a regular file"},
        {"sparse 20 GB",
         [&] {
             QFile file(path);
             // Resizing to 20 << 30 bytes (20 GiB) makes a sparse file, which uses little real
             // disk. The refusal must come from its size before any reading.
             return file.open(QIODevice::WriteOnly) && file.resize(20LL << 30);
         },
         "larger than any file of the library can be (16 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(onDrive(QStringLiteral("cvglim/wd"))));
        ASSERT_TRUE(c.make());
        for (const char* command : {"list", "check", "settings"}) {
            const CommandRun refused = run({QString::fromLatin1(command)});
            EXPECT_EQ(refused.exitCode, 2) << command;
            ASSERT_EQ(refused.errLines().size(), 1) << command << refused.err.toStdString();
            EXPECT_TRUE(refused.err.contains(QLatin1String(c.fragment)))
                << refused.err.toStdString();
        }
        // The path is deleted so that the next case's make step can create it; mkfifo fails on an
        // existing name.
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(HostileIndexTest, ControlCharactersAreShownEscaped) {
    makeLibrary({"A-0"});
    QByteArray bytes = index();
    // Slot 2: ESC and BEL in the code, a newline that would forge a lesson line and a C1
    // control in the description.
    LessonRecord forged = lesson(QString::fromLatin1("B\x1b[2J\x07"),
                                 QString::fromLatin1("desc\n  3  FAKE  forged\x85"
                                                     "end\x9b"));
    // Bytes 101 to 201 are the second record, so the forged lesson takes slot 2.
    bytes.replace(101, 101, forged.bytes());
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), bytes);

    const CommandRun listed = run({"list"});
    // Control bytes are shown as \xNN escapes, so the newline in the description cannot start a
    // line that looks like lesson 3.
    EXPECT_EQ(listed.outLines(),
              QStringList({"  1  A-0           Lesson A-0",
                           "  2  B\\x1b[2J\\x07  desc\\x0a  3  FAKE  forged\\x85end\\x9b"}));
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 1);
    // No output line of check may hold a C0 control, DEL or a C1 control.
    for (const QString& line : checked.outLines()) {
        for (const QChar c : line) {
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                << line.toStdString();
        }
    }
    EXPECT_TRUE(checked.out.contains(QStringLiteral("\"B\\x1b[2J\\x07\" is unsafe")))
        << checked.out.toStdString();
}

TEST_F(HostileIndexTest, CodesAreTrimmedOfBlanksOnly) {
    // Codes that would pass for A-0 and B-12 if tabs or no-break spaces were trimmed.
    makeLibrary({"A-0", "B-12"});
    QByteArray bytes = index();
    // Only spaces are trimmed from codes. A code wrapped in no-break spaces is not A-0, so the
    // home-lesson note appears and its media are looked up under that exact name.
    bytes.replace(0, 101,
                  lesson(QString::fromLatin1("\xa0"
                                             "A-0\xa0"))
                      .bytes());
    // The tab is not trimmed, so this code is shown escaped as \x09 and reported unsafe instead of
    // passing for B-12.
    bytes.replace(101, 101, lesson(QString::fromLatin1("\tB-12")).bytes());
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), bytes);
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 1);
    const QString out = checked.out;
    EXPECT_TRUE(out.contains(QStringLiteral("note: ") +
                             onDrive(QStringLiteral("cvglim/wd/wd.ddt")) +
                             QStringLiteral(": no home lesson")))
        << out.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("picture of lesson \"\u00a0A-0\u00a0\" (slot 1) is missing")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("slot 2: code \"\\x09B-12\" is unsafe")))
        << out.toStdString();
}

TEST_F(HostileIndexTest, CheckReportsDeviceNamesAsUnsafe) {
    // Device names are unsafe in any letter case, and also with an extension, as "lpt1.x" shows.
    makeLibrary({"A-0", "CON", "lpt1.x"});
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_TRUE(checked.out.contains(QStringLiteral("slot 2: code \"CON\" is unsafe")));
    EXPECT_TRUE(checked.out.contains(QStringLiteral("slot 3: code \"lpt1.x\" is unsafe")));
}

}  // namespace
