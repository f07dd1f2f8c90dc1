#include <QFile>
#include <QFileInfo>
#include <utility>

#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/library_paths.h"
#include "tools/index_image.h"
#include "tools/library_commands.h"

namespace stepview::tools {

using namespace stepview::store;

namespace {

bool fitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return false;
    }
    return true;
}

// Why the code cannot be a new lesson's code, or an empty string when it can.
QString codeProblem(const QString& code) {
    const int width = spanOf(Field::Code).width;
    if (code.isEmpty()) return QStringLiteral("the code is empty");
    if (code != code.trimmed()) {
        return QStringLiteral("code \"%1\" begins or ends with a blank").arg(code);
    }
    if (code.size() > width) {
        return QStringLiteral("code \"%1\" is longer than %2 characters").arg(code).arg(width);
    }
    if (code.startsWith(u'1')) {
        return QStringLiteral("code \"%1\" begins with 1, which marks an empty slot").arg(code);
    }
    if (!isSafeCode(code) || !fitsLatin1(code)) {
        return QStringLiteral("code \"%1\" cannot be a file name").arg(code);
    }
    return {};
}

QString descriptionProblem(const QString& description) {
    const int width = spanOf(Field::Description).width;
    if (description.size() > width) {
        return QStringLiteral("the description is longer than %1 characters (%2)")
            .arg(width)
            .arg(description.size());
    }
    if (!fitsLatin1(description)) {
        return QStringLiteral("the description holds characters outside Latin-1");
    }
    return {};
}

// Copies a media file to the host path of the lesson's file, replacing it crash-safely.
bool copyMedia(const QString& source, const QString& target, QString* error) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(source, QStringLiteral("cannot read: ") + file.errorString()));
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(error, fileError(source, QStringLiteral("cannot read: ") + file.errorString()));
    }
    return replaceFileContent(target, content, error);
}

}  // namespace

int addCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 4) {
        err << "add: expects CODE DESCRIPTION PICTURE VIDEO\n";
        return kExitRefused;
    }
    const QString& code = arguments[0];
    const QString& description = arguments[1];
    const QString& picture = arguments[2];
    const QString& video = arguments[3];

    QString problem = codeProblem(code);
    if (problem.isEmpty()) problem = descriptionProblem(description);
    if (!problem.isEmpty()) {
        err << "add: " << problem << '\n';
        return kExitRefused;
    }
    const QString pictureKind = QStringLiteral("picture"), videoKind = QStringLiteral("video");
    for (const auto& [media, kind] :
         {std::pair{picture, pictureKind}, std::pair{video, videoKind}}) {
        if (!QFileInfo(media).isFile()) {
            err << fileError(media, QStringLiteral("no such file (the %1)").arg(kind)) << '\n';
            return kExitRefused;
        }
    }

    IndexImage index;
    LibraryLock lock;
    if (!index.lockAndLoad(lock, err)) return kExitRefused;
    QString error;
    int freeSlot = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const LessonRecord record = index.record(slot);
        if (isEmptySlot(record)) {
            if (freeSlot == 0) freeSlot = slot;
            continue;
        }
        if (record.trimmedCode().compare(code, Qt::CaseInsensitive) == 0) {
            err << fileError(
                       index.hostPath(),
                       QStringLiteral("code \"%1\" exists already, in slot %2").arg(code).arg(slot))
                << '\n';
            return kExitRefused;
        }
    }
    if (freeSlot == 0) {
        err << fileError(index.hostPath(),
                         QStringLiteral("full: no free slot among the %1").arg(kSlotCount))
            << '\n';
        return kExitRefused;
    }

    // The media first, then the index: an interruption leaves at worst unlisted media
    // files, never a listed lesson without them. A failure removes what was copied.
    QStringList copied;
    const auto failed = [&] {
        for (const QString& path : std::as_const(copied)) QFile::remove(path);
        err << error << '\n';
        return kExitRefused;
    };
    for (const auto& [source, extension] :
         {std::pair{picture, QStringLiteral(".jpg")}, std::pair{video, QStringLiteral(".mpg")}}) {
        const QString target = pathForWriting(mediaPath(code, extension));
        if (!copyMedia(source, target, &error)) return failed();
        copied << target;
    }
    // The slot keeps its Mark, ValueA and ValueB.
    LessonRecord record = index.record(freeSlot);
    record.setField(Field::Code, code);
    record.setField(Field::Description, description);
    index.setRecord(freeSlot, record);
    if (!index.save(&error)) return failed();
    out << "added \"" << code << "\" in slot " << freeSlot << '\n';
    return kExitOk;
}

}  // namespace stepview::tools
