#include <gtest/gtest.h>

#include <QTimeZone>

#include "practice/practice_log_model.h"

using namespace stepview::practice;
using stepview::store::DayPractice;
using stepview::store::practiceDay;
using stepview::store::PracticeLogData;

namespace {

// Days with practice (minutes) given as days before today, spread over two lessons and
// sections: today's total, the days in a row, and the chart's days.
TEST(PracticeLogModelTest, TodayAndTheDaysInARow) {
    const struct {
        const char* name;
        QDate today;
        QList<int> daysAgo;  // days with ten minutes played
        int inARow;
    } cases[] = {
        {"today and the two days before", {2026, 12, 14}, {0, 1, 2, 5}, 3},
        {"today empty: the row ends yesterday", {2026, 12, 14}, {1, 2, 5}, 2},
        {"a day missed breaks the row", {2026, 12, 14}, {0, 2, 3}, 1},
        {"nothing yesterday nor today", {2026, 12, 14}, {2, 3}, 0},
        {"nothing at all", {2026, 12, 14}, {}, 0},
        {"across the end of February", {2027, 3, 1}, {0, 1, 2}, 3},
        {"across the end of a leap February", {2028, 3, 1}, {0, 1, 2}, 3},
        {"across the new year", {2027, 1, 1}, {0, 1, 2, 3}, 4},
        {"longer than the chart",
         {2026, 12, 14},
         [] {
             QList<int> days;
             for (int n = 0; n < 40; ++n) days << n;
             return days;
         }(),
         40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PracticeLogData log;
        for (int ago : c.daysAgo) {
            // Half in one lesson's loop, half in another's section.
            log["B-12"][""][c.today.addDays(-ago)] = {5 * 60000, 2, 0.8, 0.8};
            log["C-3"]["Turn"][c.today.addDays(-ago)] = {5 * 60000, 0, 0, 0};
        }
        const LogSummary summary = summarizeLog(log, c.today);
        EXPECT_EQ(summary.daysInARow, c.inARow);
        EXPECT_EQ(summary.todayMs, c.daysAgo.contains(0) ? 10 * 60000 : 0);
        ASSERT_EQ(summary.dailyMs.size(), kLogChartDays);
        for (int n = 0; n < kLogChartDays; ++n) {
            const int ago = kLogChartDays - 1 - n;
            EXPECT_EQ(summary.dailyMs[n], c.daysAgo.contains(ago) ? 10 * 60000 : 0) << ago;
        }
    }
}

// An entry that holds nothing is no day of practice; time played without a repeat is.
TEST(PracticeLogModelTest, ADayWithTimeButNoRepeatCountsAnEmptyEntryDoesNot) {
    const QDate today(2026, 12, 14);
    PracticeLogData log;
    log["B-12"][""][today] = {};
    log["B-12"][""][today.addDays(-1)] = {90000, 0, 0, 0};
    const LogSummary summary = summarizeLog(log, today);
    EXPECT_EQ(summary.daysInARow, 1);
    EXPECT_EQ(summary.todayMs, 0);
    EXPECT_TRUE(summary.sections.isEmpty());  // no repeat, no speed to show
}

// The speed of each section day by day (its best repeat), those of the lesson on show
// first; then the others, the latest practised first.
TEST(PracticeLogModelTest, EachSectionsSpeedDayByDayTheLessonOnShowFirst) {
    const QDate d(2026, 12, 1);
    PracticeLogData log;
    log["B-12"]["Turn"][d] = {60000, 3, 0.6, 0.6};
    log["B-12"]["Turn"][d.addDays(1)] = {60000, 0, 0, 0};  // no repeat: no point
    log["B-12"]["Turn"][d.addDays(2)] = {60000, 4, 0.75, 0.7};
    log["B-12"][""][d.addDays(3)] = {60000, 1, 1.0, 1.0};
    log["A-1"][""][d.addDays(5)] = {60000, 1, 0.5, 0.5};
    log["C-3"][""][d.addDays(9)] = {60000, 1, 0.9, 0.9};
    log["D-4"]["Spin"][d.addDays(9)] = {60000, 1, 0.9, 0.9};

    const LogSummary summary = summarizeLog(log, d.addDays(10), "B-12");
    const QList<SectionSpeeds> expected{
        {"B-12", "", {{d.addDays(3), 1.0}}, d.addDays(3)},
        {"B-12", "Turn", {{d, 0.6}, {d.addDays(2), 0.75}}, d.addDays(2)},
        {"C-3", "", {{d.addDays(9), 0.9}}, d.addDays(9)},
        {"D-4", "Spin", {{d.addDays(9), 0.9}}, d.addDays(9)},
        {"A-1", "", {{d.addDays(5), 0.5}}, d.addDays(5)},
    };
    ASSERT_EQ(summary.sections.size(), expected.size());
    for (int n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(summary.sections[n], expected[n]);
    }
}

// The day a repeat belongs to is the date where the dancer is, whatever clock stamped it.
TEST(PracticeLogModelTest, APracticeDayIsTheDateWhereTheDancerIs) {
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone plusTwo(2 * 3600);
    const QTimeZone minusFive(-5 * 3600);
    const struct {
        QDateTime at;
        QTimeZone zone;
        QDate day;
    } cases[] = {
        {{{2026, 12, 31}, {23, 59, 59}, utc}, utc, {2026, 12, 31}},
        {{{2027, 1, 1}, {0, 0}, utc}, utc, {2027, 1, 1}},
        {{{2026, 12, 31}, {23, 30}, utc}, plusTwo, {2027, 1, 1}},
        {{{2027, 1, 1}, {3, 0}, utc}, minusFive, {2026, 12, 31}},
        {{{2027, 3, 1}, {0, 30}, plusTwo}, utc, {2027, 2, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(practiceDay(c.at, c.zone), c.day);
    }
}

TEST(PracticeLogModelTest, MinutesReadAsAPersonSaysThem) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "0 min"},           {29999, "0 min"},           {30000, "1 min"},
        {59 * 60000, "59 min"}, {65 * 60000, "1 h 05 min"}, {25 * 3600000LL, "25 h 00 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(minutesText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

}  // namespace
