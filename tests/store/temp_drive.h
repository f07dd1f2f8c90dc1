#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A test whose drive C: is a fresh temporary folder, with the library's folders
// (cvglim\wd and cvglim\av) made unless a test asks otherwise.
class TempDrive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive_.isValid());
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        if (makeFolders_) {
            ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd")));
            ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av")));
        }
    }
    void TearDown() override { qunsetenv("STEPVIEW_DRIVE_C"); }

    // A path below the drive root, with slashes ("cvglim/wd/wd.ddt").
    QString onDrive(const QString& relative) const { return drive_.filePath(relative); }

    void writeFile(const QString& relative, const QByteArray& bytes) const {
        QFile file(onDrive(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const QString& relative) const {
        QFile file(onDrive(relative));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    bool exists(const QString& relative) const { return QFile::exists(onDrive(relative)); }

    // Every file below the drive root, relative and sorted.
    QStringList allFiles() const {
        QStringList files;
        QDirIterator it(drive_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(drive_.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    bool makeFolders_ = true;
    QTemporaryDir drive_;
};
