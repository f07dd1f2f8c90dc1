#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

#include "ui/picture_decoder.h"
#include "ui/twips.h"

// A picture box: shows its picture stretched to the box, with an optional single border.
// Pictures never take mouse input: a click passes to whatever lies below.
namespace stepview::ui {

class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent, TwipsRect geometry = {});

    void setPicture(const QPixmap& picture);
    // A picture still being decoded: the box waits for it when it first needs it.
    void setPicture(std::shared_ptr<DecodingPicture> coming);
    // Loads a picture file given by its Windows path; an unreadable file leaves the box
    // empty and returns false.
    bool loadPicture(const QString& windowsPath);
    void clear();
    // Waits for a picture still being decoded.
    const QPixmap& picture() const;
    void setBorder(bool single);
    void setPlacement(TwipsRect geometry) { setGeometry(toPixels(geometry)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QPixmap picture_;
    mutable std::shared_ptr<DecodingPicture> coming_;
    bool border_ = false;
};

}  // namespace stepview::ui
