#include "media/practice_copy.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace stepview::media {

struct PracticeCopies::Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    QString key;
    QString error;
};

namespace {

// What the copy is made of: the branch of each stream, or an empty string where a stream
// cannot be copied.
QString branches(const QString& source, QString& why) {
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer) {
        why = QStringLiteral("cannot look into the file");
        if (error) g_error_free(error);
        return {};
    }
    const QByteArray uri = QUrl::fromLocalFile(source).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    if (error) g_error_free(error);
    QString description;
    if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
        why = QStringLiteral("not a video that can be played");
    } else {
        GList* streams = gst_discoverer_info_get_stream_list(info);
        int video = 0;
        int audio = 0;
        for (GList* s = streams; s; s = s->next) {
            auto* stream = GST_DISCOVERER_STREAM_INFO(s->data);
            if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) continue;
            GstCaps* caps = gst_discoverer_stream_info_get_caps(stream);
            const GstStructure* st = caps ? gst_caps_get_structure(caps, 0) : nullptr;
            const QString name = st ? QString::fromUtf8(gst_structure_get_name(st)) : QString();
            int version = 0;
            if (st) gst_structure_get_int(st, "mpegversion", &version);
            if (name == QLatin1String("video/mpeg") && (version == 1 || version == 2)) {
                ++video;
                description += QStringLiteral(
                    " d. ! video/mpeg ! queue max-size-time=0 max-size-buffers=0 "
                    "max-size-bytes=0 ! mpegvideoparse ! m.");
            } else if (name == QLatin1String("audio/mpeg") && version == 1) {
                ++audio;
                description += QStringLiteral(
                    " d. ! audio/mpeg,mpegversion=1 ! queue max-size-time=0 max-size-buffers=0 "
                    "max-size-bytes=0 ! mpegaudioparse ! m.");
            } else {
                why = QStringLiteral("a stream it cannot copy (%1)").arg(name);
                description.clear();
                video = 2;
            }
            if (caps) gst_caps_unref(caps);
        }
        gst_discoverer_stream_info_list_free(streams);
        if (video != 1 || audio > 1) {
            if (why.isEmpty()) why = QStringLiteral("not one video stream and one sound stream");
            description.clear();
        }
    }
    if (info) gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return description;
}

}  // namespace

QString copyToMatroska(const QString& source, const QString& target,
                       const std::atomic<bool>& cancel) {
    QString why;
    const QString streams = branches(source, why);
    if (streams.isEmpty()) return why;
    const QString description = QStringLiteral(
                                    "filesrc name=src ! mpegpsdemux name=d matroskamux name=m ! "
                                    "filesink name=out") +
                                streams;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        why = QString::fromUtf8(error->message);
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return why;
    }
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(src, "location", QFile::encodeName(source).constData(), nullptr);
    g_object_set(out, "location", QFile::encodeName(target).constData(), nullptr);
    gst_object_unref(src);
    gst_object_unref(out);

    GstBus* bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    why = QStringLiteral("stopped");
    while (!cancel) {
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 100 * GST_MSECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (!message) continue;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            why.clear();
        } else {
            GError* failure = nullptr;
            gst_message_parse_error(message, &failure, nullptr);
            why = failure ? QString::fromUtf8(failure->message) : QStringLiteral("failed");
            if (failure) g_error_free(failure);
        }
        gst_message_unref(message);
        break;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return why;
}

QString PracticeCopies::defaultFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache)) cache = QDir::homePath() + "/.cache";
    return QDir(cache).filePath(QStringLiteral("stepview"));
}

PracticeCopies::PracticeCopies(QString folder, qint64 limitBytes)
    : folder_(std::move(folder)), limitBytes_(limitBytes) {}

PracticeCopies::~PracticeCopies() {
    if (job_) job_->cancel = true;
    if (worker_.joinable()) worker_.join();
}

bool PracticeCopies::needsCopy(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == QLatin1String("mpg") || suffix == QLatin1String("mpeg") ||
           suffix == QLatin1String("vob");
}

QString PracticeCopies::copyPath(const QString& file) const {
    if (folder_.isEmpty()) return {};
    const QFileInfo info(file);
    if (!info.isFile()) return {};
    // Never among the lessons.
    const QString library = info.absoluteDir().canonicalPath() + '/';
    QDir().mkpath(folder_);
    const QString cache = QDir(folder_).canonicalPath() + '/';
    if (cache.size() > 1 && cache.startsWith(library)) return {};
    const QByteArray key = QFile::encodeName(info.canonicalFilePath()) + '\n' +
                           QByteArray::number(info.size()) + '\n' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return QDir(folder_).filePath(QString::fromLatin1(hash.left(32)) + ".mkv");
}

QString PracticeCopies::ready(const QString& file) const {
    const QString copy = copyPath(file);
    if (copy.isEmpty() || !QFileInfo(copy).isFile()) return {};
    // Used now: it goes last when the folder is trimmed.
    QFile touched(copy);
    if (touched.open(QIODevice::ReadWrite)) {
        touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    return copy;
}

void PracticeCopies::request(const QString& file) {
    const QString copy = copyPath(file);
    if (copy.isEmpty() || QFileInfo(copy).isFile() || copy == failedKey_) return;
    if (job_) {
        if (job_->key == copy && !job_->done) return;  // under way
        if (!job_->done) return;                       // one at a time
        if (!job_->error.isEmpty()) failedKey_ = job_->key;
        if (copy == failedKey_) return;
    }
    if (worker_.joinable()) worker_.join();
    auto job = std::make_shared<Job>();
    job->key = copy;
    job_ = job;
    const QString limitKeep = copy;
    worker_ = std::thread([this, job, file, copy] {
        const QString temporary = copy + QStringLiteral(".part");
        job->error = copyToMatroska(file, temporary, job->cancel);
        if (job->error.isEmpty() && !job->cancel) {
            QFile::remove(copy);
            if (!QFile::rename(temporary, copy)) job->error = QStringLiteral("cannot rename");
        }
        if (!job->error.isEmpty() || job->cancel) QFile::remove(temporary);
        if (job->error.isEmpty() && !job->cancel) trim(copy);
        job->done = true;
    });
}

bool PracticeCopies::wait() {
    if (worker_.joinable()) worker_.join();
    return job_ && job_->done && job_->error.isEmpty();
}

// Oldest first, until the copies fit the limit; keep stays.
void PracticeCopies::trim(const QString& keep) const {
    QFileInfoList copies = QDir(folder_).entryInfoList({QStringLiteral("*.mkv")}, QDir::Files,
                                                       QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& copy : copies) total += copy.size();
    for (const QFileInfo& copy : copies) {
        if (total <= limitBytes_) break;
        if (copy.absoluteFilePath() == QFileInfo(keep).absoluteFilePath()) continue;
        if (QFile::remove(copy.absoluteFilePath())) total -= copy.size();
    }
}

}  // namespace stepview::media
