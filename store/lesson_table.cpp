/*
 * Builds the viewer's views of the index in one pass. scanLessons takes the stamp, opens the index
 * through RecordFile and reads slots 1 to 999 in order. It left-aligns each code, adds list text
 * for each slot that holds a lesson, and stores every slot's trimmed code in the table.
 * firstLessonSlot and isIndexFull then work from that table alone.
 */
#include "store/lesson_table.h"

#include <QDateTime>
#include <QFileInfo>

#include "store/host_path.h"
#include "store/record_file.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace stepview::store {

std::optional<LessonEntry> entryOf(const LessonTable& table, int slot) {
    // The range check keeps the table access within 1 to kSlotCount, so element 0 is never
    // returned.
    if (slot < 1 || slot > kSlotCount) return std::nullopt;
    return table[static_cast<std::size_t>(slot)];
}

LessonRecord withCodeLeftAligned(LessonRecord record) {
    record.setField(Field::Code, record.trimmedCode());
    return record;
}

bool holdsLesson(const LessonRecord& record) {
    return !isEmptySlot(record);
}

int tabCount(const QString& codeField) {
    // The visible part ends at the first blank, or is the whole field when there is none. "ABCDEF"
    // (6) and "12m" give one Tab; "ABC" gives two.
    const qsizetype blank = codeField.indexOf(u' ');
    const QStringView visible = QStringView(codeField).left(blank < 0 ? codeField.size() : blank);
    if (visible.endsWith(u'm') || visible.size() > 5) return 1;
    return 2;
}

QString shownOnOneLine(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        // C0 controls, DEL and the C1 range 0x80 to 0x9F each become one blank, so the text keeps
        // its length.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = u' ';
    }
    return shown;
}

QString listEntryText(const LessonRecord& leftAligned) {
    const QString code = leftAligned.code();
    return shownOnOneLine(code) + QString(tabCount(code), u'\t') + QStringLiteral("- ") +
           shownOnOneLine(leftAligned.description());
}

IndexStamp indexStamp() {
    const QString path = pathForWriting(kIndexPath);
    IndexStamp stamp;
#ifdef Q_OS_UNIX
    struct stat named {};
    // stat follows a link, so the stamp describes the file reached. On failure the default stamp,
    // with size -1, is returned, which no existing file's stamp equals.
    if (::stat(QFile::encodeName(path).constData(), &named) != 0) return stamp;
    stamp.size = named.st_size;
    // For example, 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64(named.st_mtim.tv_sec) * 1'000'000'000 + named.st_mtim.tv_nsec;
    stamp.device = quint64(named.st_dev);
    stamp.fileId = quint64(named.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists()) return stamp;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    // Without an inode, the birth time stands for which file the name holds. device stays 0.
    stamp.fileId = quint64(info.birthTime().toMSecsSinceEpoch());
#endif
    return stamp;
}

bool scanLessons(LessonScan& out, QString* error) {
    out.entries.clear();
    out.descriptions.clear();
    out.entrySlots.clear();
    out.stamp = indexStamp();
    RecordFile index;
    if (!index.open(kIndexPath, error)) return false;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        LessonRecord read;
        if (!index.read(slot, read, error)) return false;
        // Overwritten for every slot: after the loop it holds slot 999, and after a failed read
        // the last record that was read.
        out.lastRecord = withCodeLeftAligned(read);
        if (holdsLesson(out.lastRecord)) {
            out.entries.append(listEntryText(out.lastRecord));
            out.descriptions.append(shownOnOneLine(out.lastRecord.description()).trimmed());
            out.entrySlots.append(slot);
        }
        LessonEntry& entry = out.table[static_cast<std::size_t>(slot)];
        entry.trimmedCode = out.lastRecord.trimmedCode();
        // For example, "  AB12      " trims to "AB12", with a length of 4.
        entry.codeLength = static_cast<qint16>(entry.trimmedCode.size());
    }
    return true;
}

int firstLessonSlot(const LessonTable& table) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // The table holds trimmed codes, which isEmptySlotCode treats the same as a padded code.
        if (!isEmptySlotCode(table[static_cast<std::size_t>(slot)].trimmedCode)) return slot;
    }
    return 0;
}

bool isIndexFull(const LessonTable& table) {
    // Starts at 2: slot 1 does not decide whether the index is full.
    for (int slot = 2; slot <= kSlotCount; ++slot) {
        if (isEmptySlotCode(table[static_cast<std::size_t>(slot)].trimmedCode)) return false;
    }
    return true;
}

}  // namespace stepview::store
