// The scratch files wc.ddt and we.ddt are made afresh by every sort and deletion: whatever
// stands at their names (a FIFO, a link to a device or to a file elsewhere) is never opened
// through, read without end or written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QProcess>
#include <functional>
#include <memory>

#include "tests/store/index_fixture.h"

using namespace stepview::store;

#if defined(__SANITIZE_ADDRESS__)
#define STEPVIEW_UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STEPVIEW_UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {

class ScratchFileTest : public IndexTest {
protected:
    // Runs the library child to its end; false when it had not ended after a minute (it is
    // killed then). The child cannot take more than 1 GB of memory, unless sanitized.
    bool runChild(const QStringList& command, QString& said) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        child.setProcessEnvironment(environment);
#ifndef STEPVIEW_UNDER_ADDRESS_SANITIZER
        // (A sanitized child reserves far more address space than this for its shadow memory;
        // there the minute's bound alone stops a read without end.)
        child.setChildProcessModifier([] {
            const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
            ::setrlimit(RLIMIT_AS, &memory);
        });
#endif
        child.start(QStringLiteral(STEPVIEW_LIBRARY_CHILD), QStringList{"0"} + command);
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(60000);
            said = QStringLiteral("did not end");
            return false;
        }
        said = QString::fromLocal8Bit(child.readAllStandardError());
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }

    static bool isPlainFile(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
    }
};

TEST_F(ScratchFileTest, WhatStandsAtAScratchNameIsReplacedNeverUsed) {
    const QString outside = drive_.filePath(QStringLiteral("outside.txt"));
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } kinds[] = {
        {"fifo", [](const QString& at) { return ::mkfifo(QFile::encodeName(at), 0600) == 0; }},
        {"link to /dev/zero",
         [](const QString& at) { return QFile::link(QStringLiteral("/dev/zero"), at); }},
        {"link outside", [&](const QString& at) { return QFile::link(outside, at); }},
    };
    const QList<QStringList> commands = {{"sort"}, {"delete", "B-1"}};
    for (const char* scratch : {"cvglim/wd/wc.ddt", "cvglim/wd/we.ddt"}) {
        for (const auto& kind : kinds) {
            for (const QStringList& command : commands) {
                SCOPED_TRACE(std::string(scratch) + ", " + kind.name + ", " +
                             command.join(u' ').toStdString());
                writeIndex(makeIndex(
                    {lesson("C-2", "third"), lesson("A-0", "home"), lesson("B-1", "second")}));
                writeFile(QStringLiteral("outside.txt"), "keep me");
                QFile::remove(onDrive(QLatin1String(scratch)));
                ASSERT_TRUE(kind.make(onDrive(QLatin1String(scratch))));

                QString said;
                // (A child that failed may have left the FIFO, which the reads below would
                // wait on.)
                ASSERT_TRUE(runChild(command, said)) << said.toStdString();

                EXPECT_EQ(readFile(QStringLiteral("outside.txt")), QByteArray("keep me"));
                EXPECT_TRUE(isPlainFile(onDrive(QLatin1String(scratch))));
                const QList<std::pair<QString, QString>> expected =
                    command.first() == u"sort"
                        ? QList<std::pair<QString, QString>>{{"A-0", "home"},
                                                             {"B-1", "second"},
                                                             {"C-2", "third"}}
                        : QList<std::pair<QString, QString>>{{"A-0", "home"}, {"C-2", "third"}};
                EXPECT_EQ(lessonsOf(index()), expected);
                EXPECT_EQ(workingCopy(), index());
            }
        }
    }
}

}  // namespace
