#pragma once

#include <QDate>
#include <QDialog>

#include "practice/practice_log_model.h"
#include "store/practice_log.h"

class QLabel;

// The practice log on screen, a window of its own over the practice view: the minutes played
// on each of the last 30 days as bars, today's total and the days practised in a row, and
// for each section a small chart of the speed reached day by day.
namespace stepview::practice {

class PracticeLogView final : public QDialog {
    Q_OBJECT

public:
    // Reads the log from the library and adds what waits to be saved; the sections of the
    // lesson lessonFirst come first. today is the dancer's day.
    PracticeLogView(QWidget* parent, const store::PracticeLogData& unsaved,
                    const QString& lessonFirst, QDate today);

    // Opens the view over parent, for today; it goes when closed (Esc).
    static PracticeLogView* showOver(QWidget* parent, const store::PracticeLogData& unsaved,
                                     const QString& lessonFirst);

    const LogSummary& summary() const { return summary_; }
    // "Today 25 min · 5 days in a row"
    QString headline() const;
    // Why the log's file could not be read; empty when it was.
    const QString& readError() const { return readError_; }

private:
    LogSummary summary_;
    QString readError_;
};

}  // namespace stepview::practice
