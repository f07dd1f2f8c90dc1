/*
 * Checks a lesson's code, description and media, stages the media under temporary names, and then
 * places the files and enters the lessons into the index. prepare() probes the video and any
 * picture and records the fault kind; with staging set, it also copies the video and makes a JPEG
 * through stagePicture(). syncLessons() flushes a batch's staged files. enterLessons() writes the
 * placing note, places each lesson's files, rewrites the slots and saves the index, undoing file
 * placements and record changes on any failure. A process-wide hook is told of each step passed.
 */
#include "tools/lesson_intake.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <utility>

#include "store/file_error.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"

namespace stepview::tools {

using namespace stepview::store;

namespace {

// True when every UTF-16 unit is at most 0xFF, and an empty text passes. For example, "é" (0xE9)
// passes and "€" (0x20AC) fails.
bool fitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return false;
    }
    return true;
}

// A picture with transparent parts is laid on white, as JPEG holds no transparency.
QImage opaque(const QImage& image) {
    // Without an alpha channel only the pixel format changes. With one, the painter blends the
    // picture onto the white canvas, so half-transparent pixels come out lighter.
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// A function-local static exists from its first use, whatever the order of static initialization.
// An empty function means no hook is set.
std::function<void(IntakeStep)>& stepHook() {
    static std::function<void(IntakeStep)> hook;
    return hook;
}

// Calls the hook with the step just passed, only if one is set.
void passed(IntakeStep step) {
    if (stepHook()) stepHook()(step);
}

}  // namespace

void setIntakeStepHook(std::function<void(IntakeStep)> hook) {
    stepHook() = std::move(hook);
}

// The checks run in order and the first one that fails names the problem, with the width taken
// from the Code field's span. For example, " A-1" fails on the leading blank before its length is
// looked at, and "1X" fails because a leading 1 marks an empty slot.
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
    // A code that isSafeCode rejects and a code outside Latin-1 get the same file-name message.
    if (!isSafeCode(code) || !fitsLatin1(code)) {
        return QStringLiteral("code \"%1\" cannot be a file name").arg(code);
    }
    return {};
}

// An empty description passes. Length is checked before the characters, so an 85-character text
// against a width of 80 gets a message ending in "(85)".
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
    // Tab and newline count as control characters here, which keeps the description to one line.
    for (const QChar c : description) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return QStringLiteral("the description holds a control character");
        }
    }
    return {};
}

// The single failure path of an intake: it records the fault, drops both staged files and returns
// false through fail(). Callers whose failing call was already given error pass nullptr and no
// message.
bool LessonIntake::refused(IntakeFault fault, QString* error, const QString& message) {
    fault_ = fault;
    picture_.discard();
    video_.discard();
    return fail(error, message);
}

// Every per-lesson field is reset first, so one intake can be reused for one source after another.
bool LessonIntake::prepare(const LessonSource& source, bool stage, QString* error,
                           const KeepGoing& keepGoing) {
    source_ = source;
    fault_ = IntakeFault::None;
    picture_.discard();
    video_.discard();
    frame_ = QImage();
    frameProblem_.clear();
    // A video staged with no picture is decoded once for its check and its frame together.
    if (stage && source.picture.isEmpty()) {
        videoFacts_ = probe_.probeVideoWithFrame(source.video, &frame_, &frameProblem_, keepGoing);
    } else {
        videoFacts_ = probe_.probeVideo(source.video, keepGoing);
    }
    // A stop is tested before the video's problem, so a stopped probe is reported as Stopped and
    // not as a bad video.
    if (videoFacts_.stopped) {
        return refused(IntakeFault::Stopped, error, fileError(source.video, videoFacts_.problem));
    }
    if (!videoFacts_.problem.isEmpty())
        return refused(IntakeFault::Video, error, fileError(source.video, videoFacts_.problem));
    // The picture is only checked here; stagePicture() decodes it again when staging.
    if (!source.picture.isEmpty()) {
        const media::PictureFacts picture = media::probePicture(source.picture);
        if (!picture.problem.isEmpty())
            return refused(IntakeFault::Picture, error, fileError(source.picture, picture.problem));
    }
    // Without stage, prepare is a check only and writes nothing.
    if (!stage) return true;
    if (!stagePicture(error)) return false;
    CopyFault copyFault = CopyFault::None;
    // A failed copy is blamed on the video when the source could not be read, on a stop request
    // when stopped, and on the library's folder otherwise.
    if (!video_.copyFrom(source.video, error, keepGoing, &copyFault)) {
        return refused(copyFault == CopyFault::Source    ? IntakeFault::Video
                       : copyFault == CopyFault::Stopped ? IntakeFault::Stopped
                                                         : IntakeFault::Library,
                       nullptr, {});
    }
    if (!video_.finish(error)) return refused(IntakeFault::Library, nullptr, {});
    passed(IntakeStep::Staged);
    return true;
}

// A JPEG source is copied byte for byte. Any other picture, or the video frame when no picture was
// given, is re-encoded as JPEG at quality 90 into a newly created staged file.
bool LessonIntake::stagePicture(QString* error) {
    QImage image;
    if (!source_.picture.isEmpty()) {
        const media::PictureFacts facts = media::probePicture(source_.picture, &image);
        if (!facts.problem.isEmpty()) {
            return refused(IntakeFault::Picture, error, fileError(source_.picture, facts.problem));
        }
        if (facts.isJpeg) {
            CopyFault copyFault = CopyFault::None;
            if (picture_.copyFrom(source_.picture, error, {}, &copyFault) &&
                picture_.finish(error)) {
                return true;
            }
            return refused(
                copyFault == CopyFault::Source ? IntakeFault::Picture : IntakeFault::Library,
                nullptr, {});
        }
    } else {
        // std::exchange leaves frame_ null, so the frame is held in one place only.
        image = std::exchange(frame_, QImage());
        if (image.isNull()) {
            return refused(IntakeFault::Video, error,
                           fileError(source_.video, QStringLiteral("no picture can be made "
                                                                   "from it: ") +
                                                        frameProblem_));
        }
    }
    if (!picture_.create(error)) return refused(IntakeFault::Library, nullptr, {});
    // The folder is taken before the file is discarded, which clears its name.
    const QString folder = QFileInfo(picture_.hostPath()).absolutePath();
    // The image is written through the staged file's QFile, and that file's errorString supplies
    // the reason on failure.
    if (!opaque(image).save(&picture_.file(), "JPEG", 90)) {
        return refused(IntakeFault::Library, error,
                       fileError(folder, QStringLiteral("cannot write the picture: ") +
                                             plainReason(picture_.file().errorString())));
    }
    if (!picture_.finish(error)) return refused(IntakeFault::Library, nullptr, {});
    return true;
}

// The call short-circuits, so the video is not synced when the picture fails.
bool LessonIntake::sync(QString* error) {
    return picture_.sync(error) && video_.sync(error);
}

// A batch of one, taking the same sync and enter path as an import.
bool LessonIntake::enter(IndexImage& index, int slot, QString* error) {
    return syncLessons({this}, error) && enterLessons(index, {{this, slot}}, error);
}

// Synced is passed once for the whole batch, and only after every file has been flushed.
bool syncLessons(const QList<LessonIntake*>& intakes, QString* error) {
    QList<StagedMedia*> files;
    for (LessonIntake* intake : intakes) files << intake->stagedMedia();
    if (!StagedMedia::syncAll(files, error)) return false;
    passed(IntakeStep::Synced);
    return true;
}

// Works in four phases: validate each code and sync, write the placing note, place the files while
// updating records and keeping the old ones, then sync the folder and save the index. An empty
// list succeeds without writing a note.
bool enterLessons(IndexImage& index, const QList<IntakeEntry>& entries, QString* error) {
    if (entries.isEmpty()) return true;
    QStringList codes;
    for (const IntakeEntry& entry : entries) {
        const QString& code = entry.intake->source().code;
        // An empty media path means the code cannot name a file. The batch then stops before any
        // note is written.
        if (mediaPath(code, QStringLiteral(".jpg")).isEmpty())
            return fail(error, codeProblem(code));
        if (!entry.intake->sync(error)) return false;
        codes << code;
    }
    // The note first: a writer stopped after a rename and before the index lists the lessons
    // leaves it, and the next writer deletes what was put in place.
    if (!notePlacing(codes, error)) return false;
    passed(IntakeStep::Noted);
    QStringList placed;
    QList<std::pair<int, LessonRecord>> before;
    // The undo deletes the placed files and restores the records in reverse order, so a slot
    // changed twice ends with its first value. It then clears the note and returns false.
    const auto undo = [&] {
        for (const QString& path : std::as_const(placed)) QFile::remove(path);
        for (auto it = before.crbegin(); it != before.crend(); ++it)
            index.setRecord(it->first, it->second);
        donePlacing();
        return false;
    };
    const MediaFolderNames names;
    for (const IntakeEntry& entry : entries) {
        if (!entry.intake->place(names, &placed, error)) return undo();
        // The slot keeps its Mark, ValueA and ValueB.
        const LessonRecord was = index.record(entry.slot);
        // The old record is kept before the slot changes so that undo can restore it.
        before.append({entry.slot, was});
        LessonRecord record = was;
        record.setField(Field::Code, entry.intake->source().code);
        record.setField(Field::Description, entry.intake->source().description);
        index.setRecord(entry.slot, record);
    }
    // The names put in place are on disk before the index lists them.
    if (!syncMediaFolder(error) || !index.save(error)) return undo();
    passed(IntakeStep::Entered);
    // The note is cleared only after the index is saved; on failure, undo clears it instead.
    donePlacing();
    return true;
}

// Each path is added to placed as soon as its file lands. If the video then fails, undo still
// removes the picture.
bool LessonIntake::place(const MediaFolderNames& names, QStringList* placed, QString* error) {
    const QString& code = source_.code;
    const QString pictureTarget = mediaPath(code, QStringLiteral(".jpg"));
    const QString videoTarget = mediaPath(code, QStringLiteral(".mpg"));
    if (!picture_.placeAs(pictureTarget, names, error)) return false;
    *placed << names.pathForWriting(pictureTarget);
    passed(IntakeStep::PicturePlaced);
    if (!video_.placeAs(videoTarget, names, error)) return false;
    *placed << names.pathForWriting(videoTarget);
    passed(IntakeStep::VideoPlaced);
    return true;
}

}  // namespace stepview::tools
