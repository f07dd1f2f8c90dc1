#include "store/rebuild.h"

#include <QFile>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "store/rebuild_steps.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace stepview::store {

namespace {

// A pair line as we.ddt holds it, without its CR LF: the 12 characters of Code and the 80 of
// Description, each in double quotes, a comma between. Fields are fixed-width, so each
// comes back from its place in the line whatever characters it holds.
constexpr int kCodeAt = 1;
constexpr int kDescriptionAt = 16;
constexpr int kPairLineLength = 97;

QString pairLine(const LessonRecord& record) {
    return u'"' + record.code() + QStringLiteral("\",\"") + record.description() + u'"';
}

QString describe(FileStep step) {
    switch (step) {
        case FileStep::ReadIndex:
        case FileStep::ReadWorkingCopy:
            return QStringLiteral("read");
        case FileStep::WriteExport:
        case FileStep::WriteWorkingCopy:
            return QStringLiteral("write");
        case FileStep::ReplaceIndex:
            return QStringLiteral("replace");
        case FileStep::DeleteMedia:
            return QStringLiteral("delete");
    }
    return {};
}

// Writes a scratch file (we.ddt, wc.ddt) whole. It may be left half-written by a failure; the
// index never depends on it. The file is made afresh: whatever stands at its name is deleted
// first (a link itself, never the file it points to), and a plain file is created in its
// place, never opened through a link, so that no FIFO, device or file outside the library is
// ever opened or written. A new file, unlike an emptied one, is not pushed to disk at once.
bool writeScratchFile(const QString& windowsPath, const QByteArray& content, QString* error) {
    const QString path = pathForWriting(windowsPath);
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        const QString reason =
            errno == EISDIR ? QStringLiteral("it is a folder") : systemReason(errno);
        return fail(error, fileError(path, QStringLiteral("cannot replace: ") + reason));
    }
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return fail(error, fileError(path, QStringLiteral("cannot write: ") + systemReason(errno)));
    }
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t step = ::write(fd, content.constData() + written, content.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) {
            const int reason = step < 0 ? errno : ENOSPC;
            ::close(fd);
            return fail(error,
                        fileError(path, QStringLiteral("cannot write: ") + systemReason(reason)));
        }
        written += step;
    }
    if (::close(fd) != 0) {
        return fail(error, fileError(path, QStringLiteral("cannot write: ") + systemReason(errno)));
    }
    return true;
}

}  // namespace

void sortPairLines(QStringList& lines) {
    const qsizetype count = lines.size();
    for (qsizetype gap = count / 2; gap > 0; gap /= 2) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (qsizetype j = 0; j + gap < count; ++j) {
                if (QString::compare(lines[j + gap], lines[j], Qt::CaseInsensitive) < 0) {
                    lines.swapItemsAt(j, j + gap);
                    exchanged = true;
                }
            }
        }
    }
}

RebuiltIndex rebuildImage(const RecordImage& current) {
    RebuiltIndex rebuilt;
    rebuilt.image = current;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const LessonRecord record = current.record(slot);
        if (!isEmptySlot(record)) rebuilt.pairLines << pairLine(record);
    }
    sortPairLines(rebuilt.pairLines);
    rebuilt.lessons = int(rebuilt.pairLines.size());
    const int codeWidth = spanOf(Field::Code).width;
    const int descriptionWidth = spanOf(Field::Description).width;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        LessonRecord record = current.record(slot);
        if (slot <= rebuilt.lessons) {
            const QString& line = rebuilt.pairLines[slot - 1];
            record.setField(Field::Code, line.mid(kCodeAt, codeWidth));
            record.setField(Field::Description, line.mid(kDescriptionAt, descriptionWidth));
        } else {
            record.setField(Field::Code, QString::fromLatin1(kEmptyCode));
        }
        rebuilt.image.setRecord(slot, record);
    }
    return rebuilt;
}

bool passStep(const FileStepHook& hook, FileStep step, const QString& windowsPath, QString* error) {
    if (!hook || hook(step)) return true;
    return fail(error, fileError(platform::findPath(windowsPath),
                                 QStringLiteral("cannot %1: interrupted").arg(describe(step))));
}

bool readIndex(RecordImage& index, const FileStepHook& hook, QString* error) {
    return passStep(hook, FileStep::ReadIndex, kIndexPath, error) &&
           index.load(kIndexPath, false, error);
}

bool writeRebuiltIndex(const RebuiltIndex& rebuilt, const FileStepHook& hook, QString* error) {
    if (!passStep(hook, FileStep::WriteExport, kExportPath, error)) return false;
    QByteArray exportLines;
    exportLines.reserve(rebuilt.pairLines.size() * (kPairLineLength + 2));
    for (const QString& line : rebuilt.pairLines) exportLines += line.toLatin1() + "\r\n";
    if (!writeScratchFile(kExportPath, exportLines, error)) return false;

    if (!passStep(hook, FileStep::WriteWorkingCopy, kWorkingCopyPath, error) ||
        !writeScratchFile(kWorkingCopyPath, rebuilt.image.bytes(), error)) {
        return false;
    }

    // The new index goes to a temporary file beside the index, flushed to disk, and is then
    // renamed over it.
    const BeforeCommit beforeRename = [&hook] { return !hook || hook(FileStep::ReplaceIndex); };
    return replaceFileContent(pathForWriting(kIndexPath), rebuilt.image.bytes(), error,
                              beforeRename);
}

RebuildResult rebuildIndex(const FileStepHook& hook) {
    RebuildResult result;
    // The index is read and replaced as one step of one writer.
    LibraryLock lock;
    if (!lock.lock(&result.error)) return result;
    RecordImage index;
    if (!readIndex(index, hook, &result.error)) return result;
    const RebuiltIndex rebuilt = rebuildImage(index);
    if (!writeRebuiltIndex(rebuilt, hook, &result.error)) return result;
    result.ok = true;
    result.lessons = rebuilt.lessons;
    return result;
}

}  // namespace stepview::store
