#pragma once

// A fresh lesson index for a benchmark's library: the given codes in the first slots, each
// described as "Lesson CODE", and an empty settings record. False, and why on stderr, when
// it cannot be written.
#include <QFile>
#include <QStringList>

#include <cstdio>

#include "platform/paths.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"

namespace stepview::bench {

inline bool writeLessonIndex(const QStringList& codes) {
    QFile::remove(platform::findPath(store::kIndexPath));
    store::RecordFile index;
    QString error;
    bool written = index.open(store::kIndexPath, &error);
    for (int i = 0; written && i < codes.size(); ++i) {
        store::LessonRecord made;
        made.setField(store::Field::Code, codes[i]);
        made.setField(store::Field::Description, "Lesson " + codes[i]);
        written = index.write(i + 1, made, &error);
    }
    if (written) written = index.write(store::kSettingsRecordNo, store::LessonRecord(), &error);
    if (!written) std::fprintf(stderr, "cannot write the lesson index: %s\n", qPrintable(error));
    return written;
}

}  // namespace stepview::bench
