#pragma once

#include <QStringList>
#include <QTextStream>

#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "tests/store/temp_drive.h"
#include "tools/library_commands.h"

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    QStringList errLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
};

// A drive with no library on it; the tests build one with init or by hand.
class ToolTest : public TempDrive {
protected:
    ToolTest() { makeFolders_ = false; }

    static CommandRun run(const QStringList& arguments) {
        CommandRun result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        result.exitCode = stepview::tools::runLibraryCommand(arguments, out, err);
        out.flush();
        err.flush();
        return result;
    }

    // A small media file made for the tests: lesson.mpg (MPEG-1), lesson.mp4 (H.264),
    // lesson.webm (VP8), sound.mpg (sound only), picture.jpg, picture.png, notes.txt.
    static QString testMedia(const QString& name) {
        return QStringLiteral(STEPVIEW_TOOL_MEDIA "/") + name;
    }
    static QByteArray testMediaBytes(const QString& name) {
        QFile file(testMedia(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static stepview::store::LessonRecord lesson(const QString& code,
                                                const QString& description = {}) {
        stepview::store::LessonRecord record;
        record.setField(stepview::store::Field::Code, code);
        record.setField(stepview::store::Field::Description, description);
        return record;
    }

    // A library by hand: slot n + 1 holds codes[n] (a slot whose code begins with "1" as
    // given), the other slots are empty, record 9999 follows; each lesson gets its picture
    // and video, a real JPEG and MPEG-1 video.
    void makeLibrary(const QStringList& codes, int recordCount = 9999) {
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd")));
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av")));
        QByteArray bytes;
        for (int n = 1; n <= recordCount; ++n) {
            const QString code = n <= codes.size() ? codes[n - 1] : QString();
            bytes += code.isEmpty() ? stepview::store::LessonRecord().bytes()
                                    : lesson(code, QStringLiteral("Lesson ") + code).bytes();
        }
        writeFile(QStringLiteral("cvglim/wd/wd.ddt"), bytes);
        for (const QString& code : codes) {
            if (code.trimmed().isEmpty() || code.startsWith(u'1') ||
                !stepview::store::isSafeCode(code)) {
                continue;
            }
            writeFile(QStringLiteral("cvglim/av/") + code + QStringLiteral(".jpg"), picture_);
            writeFile(QStringLiteral("cvglim/av/") + code + QStringLiteral(".mpg"), video_);
        }
    }

    const QByteArray picture_ = testMediaBytes(QStringLiteral("picture.jpg"));
    const QByteArray video_ = testMediaBytes(QStringLiteral("lesson.mpg"));

    QByteArray index() const { return readFile(QStringLiteral("cvglim/wd/wd.ddt")); }
    stepview::store::LessonRecord record(int recordNo) const {
        return stepview::store::LessonRecord::fromBytes(
            index().mid(qsizetype(recordNo - 1) * stepview::store::LessonRecord::kSize,
                        stepview::store::LessonRecord::kSize));
    }
};
