/*
 * Turns the stored log into what the log's view draws. One pass over every lesson, section and day
 * adds up the time played per calendar day and collects each section's best speeds. The chart,
 * today's total and the run of days are then read from those daily totals, and the sections are
 * sorted into their showing order.
 */
#include "practice/practice_log_model.h"

#include <QHash>

#include <algorithm>

namespace stepview::practice {

LogSummary summarizeLog(const store::PracticeLogData& log, QDate today,
                        const QString& lessonFirst) {
    LogSummary summary;
    summary.today = today;
    summary.dailyMs.fill(0, kLogChartDays);
    const QDate firstDay = today.addDays(1 - kLogChartDays);
    QHash<qint64, qint64> practised;  // time played by day (Julian day number)
    for (auto lesson = log.begin(); lesson != log.end(); ++lesson) {
        for (auto section = lesson.value().begin(); section != lesson.value().end(); ++section) {
            SectionSpeeds speeds{lesson.key(), section.key(), {}, {}};
            for (auto day = section.value().begin(); day != section.value().end(); ++day) {
                const store::DayPractice& p = day.value();
                // A day with neither time played nor a repeat counts for nothing: it adds no day
                // to the run and does not move lastDay.
                if (p.playedMs <= 0 && p.repeats <= 0) continue;
                practised[day.key().toJulianDay()] += p.playedMs;
                speeds.lastDay = day.key();  // the days come in their order
                if (p.repeats > 0 && p.bestSpeed > 0)
                    speeds.points.append({day.key(), p.bestSpeed});
            }
            if (!speeds.points.isEmpty()) summary.sections.append(std::move(speeds));
        }
    }
    for (int n = 0; n < kLogChartDays; ++n)
        summary.dailyMs[n] = practised.value(firstDay.addDays(n).toJulianDay());
    summary.todayMs = summary.dailyMs.last();
    // Without practice today the count starts from yesterday, so an unpractised today keeps the
    // run; e.g. practice on the 3rd, 4th and 5th with today the 6th gives 3.
    QDate day = practised.contains(today.toJulianDay()) ? today : today.addDays(-1);
    while (practised.contains(day.toJulianDay())) {
        ++summary.daysInARow;
        day = day.addDays(-1);
    }
    std::sort(summary.sections.begin(), summary.sections.end(),
              [&](const SectionSpeeds& x, const SectionSpeeds& y) {
                  const bool xFirst = x.code == lessonFirst;
                  const bool yFirst = y.code == lessonFirst;
                  if (xFirst != yFirst) return xFirst;
                  if (xFirst) return x.section < y.section;
                  if (x.lastDay != y.lastDay) return x.lastDay > y.lastDay;
                  return std::tie(x.code, x.section) < std::tie(y.code, y.section);
              });
    return summary;
}

QString minutesText(qint64 ms) {
    // Adding 30000 rounds to the nearest minute: 89999 ms gives 1 min, 90000 ms gives 2.
    const qint64 minutes = (ms + 30000) / 60000;
    if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace stepview::practice
