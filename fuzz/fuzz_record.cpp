// Record and field reading: any bytes as one record, and as a whole index read through
// RecordFile, hold the properties every reader relies on.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "library/printable.h"
#include "store/library_paths.h"
#include "store/record_file.h"

using namespace stepview::store;

namespace {

QTemporaryDir* drive = nullptr;

bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    });
}

void checkRecord(const QByteArray& bytes) {
    const LessonRecord record = LessonRecord::fromBytes(bytes);
    const QByteArray taken = bytes.left(LessonRecord::kSize);
    FUZZ_CHECK(record.bytes().size() == LessonRecord::kSize);
    if (taken.count('\0') == taken.size()) {
        FUZZ_CHECK(record == LessonRecord());
    } else {
        FUZZ_CHECK(record.bytes() == taken.leftJustified(LessonRecord::kSize, ' '));
    }
    // The fields cover the record, and storing a field as read changes nothing.
    QString all;
    LessonRecord rewritten = record;
    for (Field field :
         {Field::Code, Field::Mark, Field::ValueA, Field::ValueB, Field::Description}) {
        all += record.field(field);
        rewritten.setField(field, record.field(field));
    }
    FUZZ_CHECK(all == QString::fromLatin1(record.bytes()));
    FUZZ_CHECK(rewritten == record);
    // Only blanks are trimmed from a code.
    const QString code = record.trimmedCode();
    FUZZ_CHECK(!code.startsWith(u' ') && !code.endsWith(u' '));
    FUZZ_CHECK(record.code().trimmed() == code.trimmed());
    FUZZ_CHECK(record.code().contains(code));
    // A safe code names a file in the media folder and nothing else.
    if (isSafeCode(code)) {
        FUZZ_CHECK(
            std::none_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x20; }));
        for (const char* bad : {"/", "\\", ":", "..", "*", "?", "\"", "<", ">", "|"}) {
            FUZZ_CHECK(!code.contains(QLatin1String(bad)));
        }
        FUZZ_CHECK(mediaPath(code, QStringLiteral(".jpg")).startsWith(kMediaFolder));
    } else {
        FUZZ_CHECK(mediaPath(code, QStringLiteral(".jpg")).isEmpty());
    }
    // What the tool shows holds no control character.
    FUZZ_CHECK(!hasControl(stepview::library::printable(code)));
    FUZZ_CHECK(!hasControl(stepview::library::printable(record.description())));
    for (Field field : {Field::ValueA, Field::ValueB}) {
        FUZZ_CHECK(!std::isnan(record.numericValue(field)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    drive = new QTemporaryDir;
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive->path()));
    QDir(drive->path()).mkpath(QStringLiteral("cvglim/wd"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRecord(bytes);

    // The bytes as an index: every record reads as fromBytes() reads its bytes, one beyond
    // the end as an empty slot.
    QFile file(drive->filePath(QStringLiteral("cvglim/wd/wd.ddt")));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    file.close();
    RecordFile index;
    QString error;
    FUZZ_CHECK(index.open(kIndexPath, &error));
    const int records = int(size / LessonRecord::kSize) + 2;
    QByteArray grown = bytes;
    appendRecordsUpTo(grown, records);
    for (int n = 1; n <= records; ++n) {
        LessonRecord read;
        FUZZ_CHECK(index.read(n, read, &error));
        const QByteArray own =
            bytes.mid(qsizetype(n - 1) * LessonRecord::kSize, LessonRecord::kSize);
        FUZZ_CHECK(read == (own.isEmpty() ? LessonRecord() : LessonRecord::fromBytes(own)));
        // Growing the file keeps what every record reads as.
        FUZZ_CHECK(LessonRecord::fromBytes(grown.mid(qsizetype(n - 1) * LessonRecord::kSize)) ==
                   read);
    }
    FUZZ_CHECK(grown.size() == qsizetype(records) * LessonRecord::kSize);
    return 0;
}
