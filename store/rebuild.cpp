#include "store/rebuild.h"

#include <QFile>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "store/rebuild_steps.h"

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

// Writes a scratch file (we.ddt, wc.ddt) whole and flushes it. It may be left half-written by a
// failure; the index never depends on it. The file is overwritten in place and cut to its new
// length afterwards: emptying it first would make the file system push it to disk at once.
bool writeScratchFile(const QString& windowsPath, const QByteArray& content, QString* error) {
    QFile file(pathForWriting(windowsPath));
    if (!file.open(QIODevice::ReadWrite)) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot write: ") + file.errorString()));
    }
    if (file.write(content) != content.size() || !file.flush() || !file.resize(content.size())) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot write: ") + file.errorString()));
    }
    file.close();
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
        // A slot whose Code begins with "1" is empty.
        if (!record.code().startsWith(u'1')) rebuilt.pairLines << pairLine(record);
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
    // A we.ddt that cannot be overwritten is deleted and made anew.
    if (!writeScratchFile(kExportPath, exportLines, nullptr)) {
        deleteExportFile();
        if (!writeScratchFile(kExportPath, exportLines, error)) return false;
    }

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
