#include "ui/list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextOption>

namespace stepview::ui {

namespace {

// Draws an entry's text with its Tabs expanded and without eliding; the background, the
// selection and the focus frame are the style's.
class TabExpandingDelegate final : public QStyledItemDelegate {
public:
    explicit TabExpandingDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(list_->tabStopDistance());
        const bool selected = item.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(area);
        painter->drawText(area, text, layout);
        painter->restore();
    }

private:
    ListBox* list_;
};

}  // namespace

ListBox::ListBox(QWidget* parent, TwipsRect geometry) : QListWidget(parent) {
    setGeometry(toPixels(geometry));
    setItemDelegate(new TabExpandingDelegate(this));
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

int ListBox::tabStopDistance() const {
    return 8 * fontMetrics().averageCharWidth();
}

bool ListBox::setListPosition(int position) {
    if (position < -1 || position >= count()) return false;
    setCurrentRow(position);
    return true;
}

void ListBox::clearEntries() {
    const QSignalBlocker quiet(this);
    clear();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace stepview::ui
