#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

class QPainter;

// The practice view's notices, at the top of the picture, away from the feet, one at a time.
// A passing notice (what a key did: "Count-in on") shows for a moment and fades; a new one
// takes its place at once. A lasting notice (what failed for the lesson) stays, hidden while
// a passing one shows. A long notice wraps over as many lines as it needs, breaking a path
// anywhere when it must, so that the reason after it is never cut off.
namespace stepview::practice {

class NoticeOverlay final : public QObject {
    Q_OBJECT

public:
    // How long a passing notice from a key stays whole, and how long it then takes to fade.
    static constexpr int kHoldMs = 1500;
    static constexpr int kFadeMs = 400;

    explicit NoticeOverlay(QObject* parent = nullptr);

    // Shows text for holdMs, then fades it; the passing notice before it is gone. Empty text
    // ends the passing notice.
    void pass(const QString& text, int holdMs = kHoldMs);
    // The notice that stays (empty: none).
    void setLasting(const QString& text);

    // The text on show: the passing notice while it shows, else the lasting one.
    QString text() const;
    // 1 while the text shows whole, falling to 0 as a passing notice fades.
    double opacity() const;

    // The font for notices over an area of that height.
    static QFont fontFor(const QRect& area, const QFont& base);
    // The box the text on show takes at the top of area, in that font: centred, at most
    // seven tenths of the area wide; empty with no text.
    QRect boxIn(const QRect& area, const QFont& font) const;
    // The lines the text on show takes in that box.
    QStringList lines(const QRect& area, const QFont& font) const;
    void paint(QPainter& painter, const QRect& area) const;

signals:
    // What shows changed: repaint.
    void changed();

private:
    void fadeStep();

    QString passing_;
    QString lasting_;
    QTimer holdTimer_;
    QTimer fadeTimer_;
    QElapsedTimer fadeClock_;
};

}  // namespace stepview::practice
