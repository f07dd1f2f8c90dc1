#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/twips.h"

// A label as the screens use it: a caption broken into lines at the label's width (runs of
// blanks kept), an optional back colour and single border, and a click. A label without
// back colour is transparent: it shows only its caption but still takes the click, which is
// how the screens make click areas over pictures.
namespace stepview::ui {

class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget* parent, TwipsRect geometry = {});

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // Where the caption's character at position starts, in pixels from the label's left
    // (on the caption's first line).
    int captionX(qsizetype position) const;
    void setBackColor(const QColor& color);  // invalid colour: transparent
    void setForeColor(const QColor& color);
    void setBorder(bool single);
    void setWordWrap(bool wrap);
    // Grows or shrinks the label to its caption, keeping the top-left corner.
    void setAutoSize(bool autoSize);
    void setPlacement(TwipsRect geometry);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitToCaption();

    QString caption_;
    QColor back_;
    QColor fore_{Qt::black};
    bool border_ = false;
    bool wordWrap_ = true;
    bool autoSize_ = false;
    bool pressed_ = false;
};

}  // namespace stepview::ui
