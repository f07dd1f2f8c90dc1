/*
 * Keeps one list of video suffixes and uses it both for the open dialog's filter and for accepting
 * files by name, including dropped ones.
 */
#include "practice/take_chooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace stepview::practice {

namespace {

const QStringList& videoSuffixes() {
    // Suffixes are stored lowercase; looksLikeVideo lowercases the file's suffix before comparing.
    static const QStringList suffixes{"mp4",  "m4v", "mov", "mkv", "webm", "avi", "mpg",
                                      "mpeg", "3gp", "wmv", "ogv", "ts",   "mts", "m2ts"};
    return suffixes;
}

}  // namespace

TakeChooser fileDialogChooser() {
    return [](QWidget* parent) {
        QStringList patterns;
        // This builds a filter of the form "Videos (*.mp4 *.m4v …);;All files (*)", so videos are
        // the default choice.
        for (const QString& suffix : videoSuffixes()) patterns << QStringLiteral("*.") + suffix;
        const QString filter = QStringLiteral("Videos (%1);;All files (*)").arg(patterns.join(' '));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open a take of the lesson"),
                                            folder, filter);
    };
}

bool looksLikeVideo(const QString& path) {
    // QFileInfo::suffix is the text after the last dot, so "clip.MP4" matches and a name with no
    // dot does not.
    return videoSuffixes().contains(QFileInfo(path).suffix().toLower());
}

QStringList droppedVideos(const QMimeData* data) {
    QStringList videos;
    if (!data || !data->hasUrls()) return videos;
    for (const QUrl& url : data->urls()) {
        // URLs that aren't local files are skipped; the kept paths stay in drop order.
        if (url.isLocalFile() && looksLikeVideo(url.toLocalFile())) videos << url.toLocalFile();
    }
    return videos;
}

}  // namespace stepview::practice
