#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// The count on show, large in the top-right corner of the picture, and under it a line such
// as "182 BPM". Drawn over the video and never mirrored with it; it takes no mouse events,
// so clicks reach the video below.
namespace stepview::practice {

class CountsOverlay final : public QWidget {
    Q_OBJECT

public:
    // Covers parent (keep its geometry with the picture's widget).
    explicit CountsOverlay(QWidget* parent);

    // 1 to 8; 0 shows no count.
    void setCount(int count);
    int count() const { return count_; }
    // A line under the count ("182 BPM"); empty for none.
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // Where the picture lies in this widget; the whole widget while not set.
    void setPictureRect(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect picture() const;

    int count_ = 0;
    QString caption_;
    QRect pictureRect_;
};

}  // namespace stepview::practice
