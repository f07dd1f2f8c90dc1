#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// How the dancer picks a video of their own to open as a take: a file dialog in the
// program, a script in tests.
namespace stepview::practice {

// The path of the video chosen, or an empty string when the dancer chose none.
using TakeChooser = std::function<QString(QWidget* parent)>;

// The file dialog, showing videos first.
TakeChooser fileDialogChooser();

// Whether a file's name reads as a video's (by its suffix, in any case).
bool looksLikeVideo(const QString& path);

// The local files a drag carries that read as videos, in their order.
QStringList droppedVideos(const QMimeData* data);

}  // namespace stepview::practice
