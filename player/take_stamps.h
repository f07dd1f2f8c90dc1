#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

// The stamps of a recorded take, kept beside its video: for each frame, its time in the take
// and the lesson position it was taken at, both in milliseconds. A line a frame,
// "TAKE LESSON", after a first line that names the format; lesson positions are below 0
// during a count-in. A file cut short (a full disk) loses only its last frames' stamps.
namespace stepview::player {

inline constexpr char kTakeStampsHeader[] = "# stepview take stamps 1";

struct TakeStamp {
    double takeMs = 0;
    double lessonMs = 0;
};

inline QByteArray takeStampLine(const TakeStamp& stamp) {
    return QByteArray::number(stamp.takeMs, 'f', 1) + ' ' +
           QByteArray::number(stamp.lessonMs, 'f', 1) + '\n';
}

// The stamps a file's text holds, in the order written; a garbled line ends them, and a file
// of another format has none.
inline QList<TakeStamp> parseTakeStamps(const QByteArray& text) {
    QList<TakeStamp> stamps;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kTakeStampsHeader) return stamps;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(' ');
        if (fields.size() != 2) break;
        bool takeOk = false;
        bool lessonOk = false;
        const TakeStamp stamp{fields[0].toDouble(&takeOk), fields[1].toDouble(&lessonOk)};
        if (!takeOk || !lessonOk || !std::isfinite(stamp.takeMs) ||
            !std::isfinite(stamp.lessonMs) ||
            (!stamps.isEmpty() && stamp.takeMs < stamps.last().takeMs))
            break;
        stamps.append(stamp);
    }
    return stamps;
}

// The lesson position a moment of the take shows: the stamp of the frame on show at takeMs
// (the last one at or before it); before the first frame, the first frame's. NaN for none.
inline double lessonMsAt(const QList<TakeStamp>& stamps, double takeMs) {
    if (stamps.isEmpty()) return std::nan("");
    auto after = std::upper_bound(stamps.begin(), stamps.end(), takeMs,
                                  [](double ms, const TakeStamp& s) { return ms < s.takeMs; });
    return after == stamps.begin() ? stamps.first().lessonMs : std::prev(after)->lessonMs;
}

}  // namespace stepview::player
