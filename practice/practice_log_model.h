#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "store/practice_log.h"

// What the practice log's view shows, worked out from the log apart from any window: the
// minutes of each of the last days, today's, the days practised in a row and, for each
// section, the speed reached day by day.
namespace stepview::practice {

// The days the chart of minutes covers, today the last.
inline constexpr int kLogChartDays = 30;

struct SpeedPoint {
    QDate day;
    double speed = 0;  // the fastest repeat of the day
    bool operator==(const SpeedPoint&) const = default;
};

struct SectionSpeeds {
    QString code;
    QString section;           // "" for the lesson's own loop or the whole lesson
    QList<SpeedPoint> points;  // the days with a repeat, oldest first
    QDate lastDay;             // the latest day practised
    bool operator==(const SectionSpeeds&) const = default;
};

struct LogSummary {
    QDate today;
    QList<qint64> dailyMs;  // the time played on each of the last kLogChartDays days,
                            // oldest first, today last
    qint64 todayMs = 0;
    // The days in a row with practice up to today; a today without practice yet does not
    // break the row, which then ends yesterday.
    int daysInARow = 0;
    // Every section with a repeat: those of the lesson given first, in the order of their
    // names; then the others, the latest practised first.
    QList<SectionSpeeds> sections;
};

LogSummary summarizeLog(const store::PracticeLogData& log, QDate today,
                        const QString& lessonFirst = {});

// "25 min", "1 h 05 min"; "0 min" below half a minute.
QString minutesText(qint64 ms);

}  // namespace stepview::practice
