#include <QFileInfo>

#include "platform/paths.h"
#include "tests/store/temp_drive.h"

namespace stepview::platform {
namespace {

// The library folder holds a file named like each program, as an old installation left
// them there or as anyone who can write the library could put them there.
class ExecutablePaths : public TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        writeFile(QStringLiteral("cvglim/stepview1"), "#!/bin/sh\n");
        writeFile(QStringLiteral("cvglim/stepview2"), "#!/bin/sh\n");
    }
};

TEST_F(ExecutablePaths, TheProgramFolderHoldsTheRunningExecutable) {
    EXPECT_TRUE(QFileInfo(programFolder() + QStringLiteral("/platform_tests")).isExecutable())
        << programFolder().toStdString();
}

TEST_F(ExecutablePaths, ProgramsMapBesideTheRunningProgramEverythingElseToTheDrive) {
    const QString programs = programFolder() + u'/';
    const struct {
        const char* windowsPath;
        QString expected;
    } cases[] = {
        {"c:\\cvglim\\stepview1.exe", programs + QStringLiteral("stepview1")},
        {"c:\\cvglim\\stepview2.exe", programs + QStringLiteral("stepview2")},
        // Letter case is matched against the files that are there: this test's own executable.
        {"C:\\CVGLIM\\PLATFORM_TESTS.EXE", programs + QStringLiteral("platform_tests")},
        // Only the programs directly in c:\cvglim\ live apart from the library.
        {"c:\\cvglim\\wd\\tool.exe", onDrive(QStringLiteral("cvglim/wd/tool"))},
        {"c:\\tool.exe", onDrive(QStringLiteral("tool"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(executableHostPath(QString::fromLatin1(c.windowsPath)), c.expected)
            << c.windowsPath;
    }
}

TEST_F(ExecutablePaths, FilesOfTheLibraryStayUnderTheDriveRoot) {
    writeFile(QStringLiteral("cvglim/readme.txt"), "docs");
    const struct {
        const char* windowsPath;
        const char* onDrive;
    } cases[] = {
        {"c:\\cvglim\\readme.txt", "cvglim/readme.txt"},
        {"c:\\cvglim\\wd\\wd.ddt", "cvglim/wd/wd.ddt"},
        {"c:\\cvglim\\stepview1", "cvglim/stepview1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findPath(QString::fromLatin1(c.windowsPath)),
                  onDrive(QString::fromLatin1(c.onDrive)))
            << c.windowsPath;
    }
}

}  // namespace
}  // namespace stepview::platform
