#pragma once

#include <QLabel>

// The zoom in the control bar: "2.0×" beside a magnifier, hidden at 1x.
namespace stepview::practice {

class ZoomIndicator final : public QLabel {
    Q_OBJECT

public:
    explicit ZoomIndicator(QWidget* parent);
    void showZoom(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "2.0×"
QString zoomText(double factor);

}  // namespace stepview::practice
