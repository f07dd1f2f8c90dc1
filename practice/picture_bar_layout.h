#pragma once

#include <QLayout>
#include <QPointer>

// The practice view's picture and its control bar. In a window the bar lies below the
// picture; floating (full screen), the picture takes the whole window and the bar lies over
// its bottom, so that the picture keeps its size whether the bar shows or hides. The bar's
// text scales with the window.
namespace stepview::practice {

class ControlBar;

class PictureBarLayout final : public QLayout {
public:
    PictureBarLayout(QWidget* parent, QWidget* picture, ControlBar* bar);
    ~PictureBarLayout() override;

    void setFloating(bool floating);
    bool floating() const { return floating_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
    QPointer<QWidget> picture_;
    QPointer<ControlBar> bar_;
    bool floating_ = false;
};

}  // namespace stepview::practice
