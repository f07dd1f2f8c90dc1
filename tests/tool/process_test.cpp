#include <gtest/gtest.h>

#include <QProcess>

#include "tests/tool/tool_fixture.h"

namespace {

// The executable itself: exit codes and the split between standard output and errors.
TEST_F(ToolTest, ExecutableReportsThroughExitCodeAndStreams) {
    const struct {
        QStringList arguments;
        int exitCode;
        bool hasOut;
        bool hasErr;
    } cases[] = {
        {{"check"}, 2, false, true},
        {{"init"}, 0, true, false},
        {{"check"}, 1, true, false},
        {{"help"}, 0, true, false},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(STEPVIEW_LIBRARY_TOOL), c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(!process.readAllStandardOutput().isEmpty(), c.hasOut);
        EXPECT_EQ(!process.readAllStandardError().isEmpty(), c.hasErr);
    }
}

}  // namespace
