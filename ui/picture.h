#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/twips.h"

// A picture box: shows its picture stretched to the box, with an optional single border.
// Pictures never take mouse input: a click passes to whatever lies below.
namespace stepview::ui {

class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent, TwipsRect geometry = {});

    void setPicture(const QPixmap& picture);
    // Loads a picture file given by its Windows path; an unreadable file leaves the box
    // empty and returns false.
    bool loadPicture(const QString& windowsPath);
    void clear();
    const QPixmap& picture() const { return picture_; }
    void setBorder(bool single);
    void setPlacement(TwipsRect geometry) { setGeometry(toPixels(geometry)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    bool border_ = false;
};

}  // namespace stepview::ui
