#pragma once

// Real mouse clicks: pressed and released on the window at a point, so that the toolkit's
// own hit-testing decides which control receives them.
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace stepview::testing {

inline void clickWindowAt(QWidget* window, QPoint point) {
    QWindow* handle = window->windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, point);
}

// The centre of a control, in its window's coordinates.
inline QPoint centreOf(const QWidget* control) {
    return control->mapTo(control->window(), control->rect().center());
}

}  // namespace stepview::testing
