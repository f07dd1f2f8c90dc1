/*
 * Tracks video files opened from outside the library by path, reading each file's content key once
 * on demand, until addedAs() gives it a lesson code that then serves as title and key.
 */
#include "practice/outside_files.h"

#include <QFileInfo>

#include "store/content_key.h"

namespace stepview::practice {

OutsideFiles::OutsideFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        File file;
        file.path = path;
        files_.append(file);
    }
}

QString OutsideFiles::title(int index) const {
    const File& file = files_.at(index);
    return file.code.isEmpty() ? QFileInfo(file.path).fileName() : file.code;
}

QString OutsideFiles::key(int index) {
    File& file = files_[index];
    // Once added, the code is the key and the content is never read.
    if (!file.code.isEmpty()) return file.code;
    // keyRead makes a failed read final too: an empty key is not tried again.
    if (!file.keyRead) {
        file.keyRead = true;
        file.key = store::contentKey(file.path, &file.problem);
    }
    return file.key;
}

void OutsideFiles::addedAs(int index, const QString& code) {
    files_[index].code = code;
}

}  // namespace stepview::practice
