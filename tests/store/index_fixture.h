#pragma once

#include <QList>
#include <QString>
#include <ostream>
#include <utility>

#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "tests/store/temp_drive.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A drive with a hand-made index: the lesson slots given, every other slot empty, the
// records from 1000 up filled with bytes of their own and a settings record at 9999, so that
// a test sees any record that changes or moves.
class IndexTest : public TempDrive {
protected:
    using LessonRecord = stepview::store::LessonRecord;
    using Field = stepview::store::Field;

    // A record with its fields; mark, valueA and valueB as given.
    static LessonRecord lesson(const QString& code, const QString& description,
                               const QString& mark = {}, const QString& valueA = {},
                               const QString& valueB = {}) {
        LessonRecord record;
        record.setField(Field::Code, code);
        record.setField(Field::Description, description);
        record.setField(Field::Mark, mark);
        record.setField(Field::ValueA, valueA);
        record.setField(Field::ValueB, valueB);
        return record;
    }

    // An empty slot whose other fields show which slot it was.
    static LessonRecord emptySlot(int slot) {
        return lesson(QString::fromLatin1(stepview::store::kEmptyCode),
                      QStringLiteral("left in slot %1").arg(slot), QStringLiteral("e"),
                      QString::number(slot), QString::number(slot));
    }

    // Slot n + 1 holds filled[n]; the slots after them are empty; recordCount records in all.
    static QByteArray makeIndex(const QList<LessonRecord>& filled, int recordCount = 9999) {
        QByteArray bytes;
        for (int n = 1; n <= recordCount; ++n) {
            if (n <= filled.size()) {
                bytes += filled[n - 1].bytes();
            } else if (n <= stepview::store::kSlotCount) {
                bytes += emptySlot(n).bytes();
            } else if (n == stepview::store::kSettingsRecordNo) {
                bytes += settingsRecord().bytes();
            } else {
                bytes +=
                    QByteArray::number(n).leftJustified(LessonRecord::kSize, char('a' + n % 26));
            }
        }
        return bytes;
    }

    static LessonRecord settingsRecord() {
        return lesson(QStringLiteral("SETTINGS"), QStringLiteral("kept"), QStringLiteral("s"),
                      QStringLiteral("1"), QStringLiteral("12"));
    }

    void writeIndex(const QByteArray& bytes) {
        writeFile(QStringLiteral("cvglim/wd/wd.ddt"), bytes);
    }
    QByteArray index() const { return readFile(QStringLiteral("cvglim/wd/wd.ddt")); }
    QByteArray workingCopy() const { return readFile(QStringLiteral("cvglim/wd/wc.ddt")); }
    QByteArray exportFile() const { return readFile(QStringLiteral("cvglim/wd/we.ddt")); }

    static LessonRecord recordOf(const QByteArray& bytes, int recordNo) {
        return LessonRecord::fromBytes(
            bytes.mid(qsizetype(recordNo - 1) * LessonRecord::kSize, LessonRecord::kSize));
    }

    // Code and description of the lessons in slots 1, 2, ... up to the first empty slot.
    static QList<std::pair<QString, QString>> lessonsOf(const QByteArray& bytes) {
        QList<std::pair<QString, QString>> lessons;
        for (int slot = 1; slot <= stepview::store::kSlotCount; ++slot) {
            const LessonRecord record = recordOf(bytes, slot);
            if (record.code().startsWith(u'1')) break;
            lessons.append({record.trimmedCode(), record.description().trimmed()});
        }
        return lessons;
    }
};
