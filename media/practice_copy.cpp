/*
 * Makes lossless Matroska copies of MPEG lesson videos, one at a time on a worker thread.
 * request() takes its target from copyPath, and the worker runs makeCopy: copyable() checks the
 * streams with a synchronous discoverer, and ffmpeg copies them into a part file that is then
 * renamed to the copy's name. A whole copy then trims the folder to its size limit. The owner and
 * the worker share a Job, whose atomics carry cancel and done; error is written before done is
 * set. ready() serves an existing copy and touches its time, and the destructor cancels and joins.
 */
#include "media/practice_copy.h"

#include "media/copy_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <utility>

namespace stepview::media {

// Shared by shared_ptr between the owner and the worker. key and error are read by the owner only
// once done is true.
struct PracticeCopies::Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    QString key;
    QString error;
};

namespace {

// True for one MPEG video stream with at most one MPEG sound stream: what a copy keeps whole.
bool copyable(const QString& source, QString& why) {
    GError* error = nullptr;
    // A synchronous discoverer with a 10 s timeout, made anew for each check.
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer) {
        why = QStringLiteral("cannot look into the file");
        if (error) g_error_free(error);
        return false;
    }
    const QByteArray uri = QUrl::fromLocalFile(source).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    if (error) g_error_free(error);
    bool whole = false;
    if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
        why = QStringLiteral("not a video that can be played");
    } else {
        GList* streams = gst_discoverer_info_get_stream_list(info);
        int video = 0;
        int audio = 0;
        for (GList* s = streams; s; s = s->next) {
            auto* stream = GST_DISCOVERER_STREAM_INFO(s->data);
            // Container entries are skipped; only the streams inside them are judged.
            if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) continue;
            GstCaps* caps = gst_discoverer_stream_info_get_caps(stream);
            const GstStructure* st = caps ? gst_caps_get_structure(caps, 0) : nullptr;
            const QString name = st ? QString::fromUtf8(gst_structure_get_name(st)) : QString();
            int version = 0;
            if (st) gst_structure_get_int(st, "mpegversion", &version);
            // MPEG-1 or MPEG-2 video counts as a video stream. Its mpegversion is read from the
            // first structure of the caps.
            if (name == QLatin1String("video/mpeg") && (version == 1 || version == 2)) {
                ++video;
                // A program stream has no way to turn its frames; MPEG video in another
                // container may, and the copy would lose the turn.
                const GstTagList* tags = gst_discoverer_stream_info_get_tags(stream);
                gchar* orientation = nullptr;
                if (tags &&
                    gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation)) {
                    // Any orientation tag other than "rotate-0" refuses the copy, but the stream
                    // still counts.
                    if (g_strcmp0(orientation, "rotate-0") != 0)
                        why = QStringLiteral("a turned video (%1)").arg(orientation);
                    g_free(orientation);
                }
            } else if (name == QLatin1String("audio/mpeg") && version == 1) {
                ++audio;
            } else {
                // Any other kind of stream refuses the copy and is named by its caps, for example
                // "video/x-h264".
                why = QStringLiteral("a stream it cannot copy (%1)").arg(name);
            }
            if (caps) gst_caps_unref(caps);
        }
        gst_discoverer_stream_info_list_free(streams);
        // Needs no refusal, exactly one video stream and at most one sound stream. One video with
        // two sound streams gives the generic reason.
        whole = why.isEmpty() && video == 1 && audio <= 1;
        if (!whole && why.isEmpty())
            why = QStringLiteral("not one video stream and one sound stream");
    }
    if (info) gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return whole;
}

// Makes the copy of file at copy: written under a temporary name of this writer's own in
// the copy's folder, then given the copy's name, unless another writer's copy took it
// first (that one stands).
QString makeCopy(const QString& file, const QString& copy, const std::atomic<bool>& cancel) {
    const QString stem = QFileInfo(copy).completeBaseName();
    // QTemporaryFile replaces XXXXXX with characters unique to this writer. Keeping the part file
    // in the copy's folder keeps the rename on one file system.
    QTemporaryFile temporary(QFileInfo(copy).dir().filePath(stem + QStringLiteral(".XXXXXX.part")));
    // The name must survive close() so that ffmpeg can write to it. The file is removed explicitly
    // below.
    temporary.setAutoRemove(false);
    if (!temporary.open()) return QStringLiteral("cannot write in the copies' folder");
    const QString part = temporary.fileName();
    temporary.close();
    QString error = copyToMatroska(file, part, cancel, stem);
    // QFile::rename does not overwrite. When the copy's name is already taken, isOwnCopy decides
    // whether that copy stands. A cancelled copy is never renamed.
    if (error.isEmpty() && !cancel && !QFile::rename(part, copy) && !isOwnCopy(copy))
        error = QStringLiteral("cannot rename");
    // After a successful rename the part name no longer exists, so this removes only a failed or
    // cancelled part.
    QFile::remove(part);
    return error;
}

}  // namespace

// The streams are copied by ffmpeg, which makes the timestamps of every frame as it goes
// (-fflags +genpts); a program stream's own leave most frames without one.
QString copyToMatroska(const QString& source, const QString& target,
                       const std::atomic<bool>& cancel, const QString& tag) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return QStringLiteral("no GStreamer");
    QString why;
    // A source that fails the stream check is refused before any ffmpeg is looked for.
    if (!copyable(source, why)) return why;
    // STEPVIEW_FFMPEG takes precedence over an ffmpeg found on the path.
    QString ffmpeg = qEnvironmentVariable("STEPVIEW_FFMPEG");
    if (ffmpeg.isEmpty()) ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) return QStringLiteral("no ffmpeg to copy it with");
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // -y is needed because the target already exists as the empty part file. "-map 0" takes every
    // stream, and "-c copy" keeps them without re-encoding.
    QStringList arguments{"-nostdin", "-loglevel", "error", "-y", "-fflags", "+genpts",
                          "-i",       source,      "-map",  "0",  "-c",      "copy"};
    if (!tag.isEmpty()) arguments << "-metadata" << QString::fromLatin1(kCopyTag) + u'=' + tag;
    arguments << "-f"
              << "matroska" << target;
    process.start(ffmpeg, arguments);
    if (!process.waitForStarted(10000)) return QStringLiteral("ffmpeg did not start");
    // Polls every 100 ms so that cancel is noticed while ffmpeg runs.
    while (!process.waitForFinished(100)) {
        if (cancel || process.state() == QProcess::NotRunning) break;
    }
    // Still running here only after cancel. ffmpeg is killed, and waited for for up to 5 s.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("stopped");
    }
    // Only stderr is not redirected, so ffmpeg's own error lines become the reason.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return error.isEmpty() ? QStringLiteral("ffmpeg failed") : error;
    }
    return {};
}

QString PracticeCopies::defaultFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored like an unset one.
    if (cache.isEmpty() || QDir::isRelativePath(cache)) cache = QDir::homePath() + "/.cache";
    return QDir(cache).filePath(QStringLiteral("stepview"));
}

PracticeCopies::PracticeCopies(QString folder, qint64 limitBytes)
    : folder_(std::move(folder)), limitBytes_(limitBytes) {}

PracticeCopies::~PracticeCopies() {
    if (job_) job_->cancel = true;
    if (worker_.joinable()) worker_.join();
}

// Compares in lower case, so "Lesson.MPG" needs a copy.
bool PracticeCopies::needsCopy(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == QLatin1String("mpg") || suffix == QLatin1String("mpeg") ||
           suffix == QLatin1String("vob");
}

QString PracticeCopies::copyPath(const QString& file) const {
    if (folder_.isEmpty()) return {};
    const QFileInfo info(file);
    if (!info.isFile()) return {};
    if (!prepareCopyFolder(folder_)) return {};
    // Never among the lessons.
    const QString library = info.absoluteDir().canonicalPath() + '/';
    const QString cache = QDir(folder_).canonicalPath() + '/';
    if (cache.size() > 1 && cache.startsWith(library)) return {};
    const QString key = copyKey(file);
    return key.isEmpty() ? QString() : QDir(folder_).filePath(key + QStringLiteral(".mkv"));
}

// Only a file that isOwnCopy accepts is served. Its modification time is set to now, which is what
// makes it the last to go when the folder is trimmed.
QString PracticeCopies::ready(const QString& file) const {
    const QString copy = copyPath(file);
    if (copy.isEmpty() || !isOwnCopy(copy)) return {};
    // Used now: it goes last when the folder is trimmed.
    QFile touched(copy);
    if (touched.open(QIODevice::ReadWrite)) {
        touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    return copy;
}

void PracticeCopies::request(const QString& file, std::function<void()> made) {
    const QString copy = copyPath(file);
    // Nothing is started when the copy exists, when a link stands at its path, or when it is the
    // last copy that failed.
    if (copy.isEmpty() || QFileInfo::exists(copy) || QFileInfo(copy).isSymLink() ||
        copy == failedKey_)
        return;
    if (job_) {
        if (job_->key == copy && !job_->done) return;  // under way
        // A second request while another copy runs is dropped, not queued.
        if (!job_->done) return;                       // one at a time
        // failedKey_ is set from the finished job at the next request and holds only one path.
        if (!job_->error.isEmpty()) failedKey_ = job_->key;
        if (copy == failedKey_) return;
    }
    // The finished thread must be joined before worker_ is reassigned, because assigning to a
    // joinable std::thread terminates the program.
    if (worker_.joinable()) worker_.join();
    auto job = std::make_shared<Job>();
    job->key = copy;
    job_ = job;
    // The worker reads folder_ and limitBytes_ through this, and the destructor's join keeps the
    // object alive until the worker ends.
    worker_ = std::thread([this, job, file, copy, made = std::move(made)] {
        job->error = makeCopy(file, copy, job->cancel);
        const bool whole = job->error.isEmpty() && !job->cancel;
        if (whole) trimCopies(folder_, limitBytes_, copy);
        // Set after error is written, so an owner that sees done reads the final error.
        job->done = true;
        if (whole && made) made();
    });
}

// Joins any worker, then reports whether the last job finished with no error.
bool PracticeCopies::wait() {
    if (worker_.joinable()) worker_.join();
    return job_ && job_->done && job_->error.isEmpty();
}

}  // namespace stepview::media
