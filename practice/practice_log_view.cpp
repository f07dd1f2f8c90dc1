/*
 * Shows the practice log in a dialog of its own. The constructor reads the saved log, adds the
 * practice not yet saved and summarizes the whole. It then lays out, top to bottom, a headline, a
 * line on a read error when there is one, the bar chart of daily minutes, and a scroll area with
 * one speed chart per section. Both chart widgets hold references into summary_, not copies, so
 * summary_ must not be replaced while they exist.
 */
#include "practice/practice_log_view.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace stepview::practice {

namespace {

const QColor kBar(0x5b, 0x8d, 0xbe);
const QColor kToday(0xe0, 0x8a, 0x2c);
const QColor kAxis(0x88, 0x88, 0x88);

// The top of the minutes' scale: the longest day rounded up to a step a reader takes in.
int scaleTopMinutes(qint64 longestMs) {
    // Minutes are rounded up, and the first step whose four multiples cover the longest day is
    // taken. E.g. 37 min: 10 is the first step with 4 × step ≥ 37, so the top is 40. A month
    // without practice gives 5, so the bars never divide by 0.
    const double minutes = std::ceil(double(longestMs) / 60000);
    for (int step : {5, 10, 15, 30, 60, 120}) {
        if (minutes <= step * 4) return std::max(step, int(std::ceil(minutes / step)) * step);
    }
    // Beyond 480 minutes the top goes by 4 hours: 500 min gives 720.
    return int(std::ceil(minutes / 240)) * 240;
}

// The minutes played on each of the last days, as bars, today's in its own colour.
class MinutesChart final : public QWidget {
public:
    MinutesChart(const LogSummary& summary, QWidget* parent) : QWidget(parent), summary_(summary) {
        setMinimumSize(420, 180);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics = fontMetrics();
        const int top =
            scaleTopMinutes(*std::max_element(summary_.dailyMs.begin(), summary_.dailyMs.end()));
        const QString topText = QStringLiteral("%1 min").arg(top);
        // The plot leaves room on the left for the top label and half a line above so that label
        // is not cut. It also leaves a line and a gap below for the date labels.
        const QRect plot = rect().adjusted(metrics.horizontalAdvance(topText) + 8,
                                           metrics.height() / 2, -4, -metrics.height() - 6);
        painter.setPen(kAxis);
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        painter.drawText(
            QRect(0, plot.top() - metrics.height() / 2, plot.left() - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, topText);
        painter.drawText(
            QRect(0, plot.bottom() - metrics.height() / 2, plot.left() - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
        const int days = int(summary_.dailyMs.size());
        const double slot = double(plot.width()) / days;
        const QLocale locale;
        for (int n = 0; n < days; ++n) {
            // A bar's height is its minutes as a share of top; e.g. 20 min under a 40 min top
            // fills half the plot.
            const double height = plot.height() * (double(summary_.dailyMs[n]) / 60000) / top;
            // Each day gets an equal slot, and the bar takes the middle 70% of it, leaving 15% of
            // gap on each side.
            const QRectF bar(plot.left() + n * slot + slot * 0.15, plot.bottom() - height,
                             slot * 0.7, height);
            painter.fillRect(bar, n == days - 1 ? kToday : kBar);
            // Today and every week back from it are named.
            if ((days - 1 - n) % 7 != 0) continue;
            // With 30 days, n = 29, 22, 15, 8 and 1 are named; n - (days - 1) is the day's offset
            // back from today.
            const QDate day = summary_.today.addDays(n - (days - 1));
            const QString text = n == days - 1 ? QStringLiteral("today")
                                               : locale.toString(day, QStringLiteral("d MMM"));
            const int width = metrics.horizontalAdvance(text);
            // The label is centred under its bar but kept inside the widget, so the labels at the
            // edges are not cut off.
            const int x = std::clamp(int(bar.center().x()) - width / 2, 0, this->width() - width);
            painter.setPen(kAxis);
            painter.drawText(QRect(x, plot.bottom() + 4, width, metrics.height()), Qt::AlignCenter,
                             text);
        }
    }

private:
    const LogSummary& summary_;
};

// One section's speed, day by day, as a line from its first day to today.
class SpeedChart final : public QWidget {
public:
    SpeedChart(const SectionSpeeds& speeds, QDate today, QWidget* parent)
        : QWidget(parent), speeds_(speeds), today_(today) {
        setMinimumHeight(fontMetrics().height() + 48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics = fontMetrics();
        const auto speedText = [](double speed) {
            return QStringLiteral("%1\u00d7").arg(speed, 0, 'f', 2);
        };
        const QString name =
            speeds_.code + QStringLiteral(" \u00b7 ") +
            (speeds_.section.isEmpty() ? QStringLiteral("the lesson's loop") : speeds_.section);
        // summarizeLog keeps only sections with at least one speed point, so first() has a point
        // to read; the first and last speeds are shown as "a → b".
        QString reached = speedText(speeds_.points.first().speed);
        if (speeds_.points.size() > 1)
            reached += QStringLiteral(" \u2192 ") + speedText(speeds_.points.last().speed);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignLeft, name);
        painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignRight, reached);

        const QString oneText = QStringLiteral("1\u00d7 ");
        const int oneWidth = metrics.horizontalAdvance(oneText);
        const QRectF plot = QRectF(rect()).adjusted(oneWidth + 4, metrics.height() + 6, -4, -6);
        // The range starts at 1.0 so the dashed 1× line always lies in the plot. The 0.05 margin
        // keeps the extreme points off the edges and makes high - low at least 0.1, never 0.
        double low = 1.0;
        double high = 1.0;
        for (const SpeedPoint& p : speeds_.points) {
            low = std::min(low, p.speed);
            high = std::max(high, p.speed);
        }
        low -= 0.05;
        high += 0.05;
        // From the first day practised to today, a week at the least.
        const QDate first = std::min(speeds_.points.first().day, today_.addDays(-6));
        // first is at least six days back, so span is at least 6 and x never divides by 0. E.g. a
        // section first practised two days ago is drawn over the last week, its points in the
        // right part.
        const double span = double(first.daysTo(today_));
        const auto at = [&](const SpeedPoint& p) {
            return QPointF(plot.left() + plot.width() * first.daysTo(p.day) / span,
                           plot.bottom() - plot.height() * (p.speed - low) / (high - low));
        };
        // The lesson's own speed, 1.00x, as a dashed line.
        QPen dashed(kAxis, 1, Qt::DashLine);
        painter.setPen(dashed);
        const double one = plot.bottom() - plot.height() * (1.0 - low) / (high - low);
        painter.drawLine(QPointF(plot.left(), one), QPointF(plot.right(), one));
        painter.drawText(QRectF(0, one - metrics.height() / 2.0, oneWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, oneText);

        QPainterPath line;
        // The path starts at the first point, and the loop's first lineTo back to that same point
        // adds nothing.
        line.moveTo(at(speeds_.points.first()));
        for (const SpeedPoint& p : speeds_.points) line.lineTo(at(p));
        painter.setPen(QPen(kBar, 2));
        painter.drawPath(line);
        painter.setBrush(kBar);
        for (const SpeedPoint& p : speeds_.points) painter.drawEllipse(at(p), 2.5, 2.5);
    }

private:
    const SectionSpeeds& speeds_;
    QDate today_;
};

}  // namespace

PracticeLogView::PracticeLogView(QWidget* parent, const store::PracticeLogData& unsaved,
                                 const QString& lessonFirst, QDate today)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Practice log \u2013 StepView"));
    // A failed read is kept in readError_ and shown under the headline; the summary is still
    // worked out from read.lessons with the unsaved practice added.
    store::PracticeLogRead read = store::readPracticeLog();
    readError_ = read.error;
    store::addLog(read.lessons, unsaved);
    summary_ = summarizeLog(read.lessons, today, lessonFirst);

    auto* layout = new QVBoxLayout(this);
    auto* headline = new QLabel(this->headline(), this);
    QFont big = headline->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    headline->setFont(big);
    headline->setObjectName(QStringLiteral("headline"));
    layout->addWidget(headline);
    if (!readError_.isEmpty()) {
        auto* error =
            new QLabel(QStringLiteral("The practice log cannot be read: ") + readError_, this);
        error->setWordWrap(true);
        layout->addWidget(error);
    }
    layout->addWidget(
        new QLabel(QStringLiteral("Minutes a day, the last %1 days").arg(kLogChartDays), this));
    layout->addWidget(new MinutesChart(summary_, this));

    layout->addWidget(new QLabel(QStringLiteral("Speed reached, day by day"), this));
    // It is made without a parent because the scroll area takes it over in setWidget.
    auto* speeds = new QWidget;
    auto* speedsLayout = new QVBoxLayout(speeds);
    if (summary_.sections.isEmpty()) {
        speedsLayout->addWidget(new QLabel(
            QStringLiteral("No repeats logged yet: each repeat of a loop is logged as it "
                           "comes round."),
            speeds));
    }
    for (const SectionSpeeds& section : summary_.sections)
        speedsLayout->addWidget(new SpeedChart(section, today, speeds));
    // The stretch keeps the charts at the top when they fill less than the scroll area.
    speedsLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(speeds);
    // Stretch 1 gives the scroll area the height the other rows leave over.
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 600);
}

PracticeLogView* PracticeLogView::showOver(QWidget* parent, const store::PracticeLogData& unsaved,
                                           const QString& lessonFirst) {
    // The view's today is the practice day that store::practiceDay gives for the current time.
    auto* view = new PracticeLogView(parent, unsaved, lessonFirst,
                                     store::practiceDay(QDateTime::currentDateTime()));
    view->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal over parent and returns at once, unlike exec().
    view->open();
    return view;
}

QString PracticeLogView::headline() const {
    // A count of 1 gives "1 day"; any other count, 0 included, gives "N days".
    const int days = summary_.daysInARow;
    return QStringLiteral("Today %1 \u00b7 %2 %3 in a row")
        .arg(minutesText(summary_.todayMs))
        .arg(days)
        .arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

}  // namespace stepview::practice
