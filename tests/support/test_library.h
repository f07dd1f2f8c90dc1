#pragma once

// A lesson library for screen tests: drive C: is a fresh temporary folder holding the
// library's folders, and records are written into its index as the program writes them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"

namespace stepview::testing {

class TestLibrary {
public:
    TestLibrary() {
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd"));
        QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av"));
    }
    ~TestLibrary() { qunsetenv("STEPVIEW_DRIVE_C"); }
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    bool isValid() const { return drive_.isValid(); }
    QString path() const { return drive_.path(); }
    // A path below the drive root, with slashes ("cvglim/av/A-0.jpg").
    QString filePath(const QString& relative) const { return drive_.filePath(relative); }

private:
    QTemporaryDir drive_;
};

// A record with its fields stored as the program stores them.
inline store::LessonRecord record(std::initializer_list<std::pair<store::Field, QString>> fields) {
    store::LessonRecord made;
    for (const auto& [field, text] : fields) made.setField(field, text);
    return made;
}

// Writes records into the index (created where missing); a failure fails the test.
inline void writeIndexRecords(std::initializer_list<std::pair<int, store::LessonRecord>> records) {
    store::RecordFile index;
    QString error;
    ASSERT_TRUE(index.open(store::kIndexPath, &error)) << error.toStdString();
    for (const auto& [recordNo, made] : records) {
        ASSERT_TRUE(index.write(recordNo, made, &error)) << error.toStdString();
    }
}

}  // namespace stepview::testing
