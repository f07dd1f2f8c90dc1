#include "ui/list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <utility>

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
        const bool selected = item.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(area);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        const qsizetype tab = text.indexOf(u'\t');
        if (tab < 0) {
            painter->drawText(area, flags, text);
        } else {
            qsizetype second = tab;
            while (second < text.size() && text[second] == u'\t') ++second;
            painter->drawText(area, flags, text.left(tab));
            painter->drawText(area.adjusted(list_->secondColumnOffset(text), 0, 0, 0), flags,
                              text.mid(second));
        }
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
    connect(this, &QListWidget::currentRowChanged, this, &ListBox::rowChanged);
}

void ListBox::highlightListPosition() {
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void ListBox::rowChanged() {
    if (handlingInput_ > 0) {
        positionChanged_ = true;
        return;
    }
    highlightListPosition();
    emit entryChosen(currentRow());
}

template <typename Handle>
void ListBox::handleInput(Handle handle, bool alwaysTell) {
    const bool outer = handlingInput_ == 0;
    if (outer) positionChanged_ = false;
    ++handlingInput_;
    handle();
    --handlingInput_;
    if (!outer) return;
    // The item view moves the list position before it highlights the entry: both are done
    // now. A Ctrl click may have taken the highlight off the entry: it stays on it.
    highlightListPosition();
    if (std::exchange(positionChanged_, false) || alwaysTell) emit entryChosen(currentRow());
}

int ListBox::tabStopDistance() const {
    return 8 * fontMetrics().averageCharWidth();
}

int ListBox::textLeft() const {
    // The frame, then the item view's text margin.
    return viewport()->x() + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

void ListBox::setColumnStop(int pixels) {
    columnStop_ = pixels;
    viewport()->update();
}

int ListBox::secondColumnOffset(const QString& text) const {
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0) return -1;
    const int first = fontMetrics().horizontalAdvance(text.left(tab));
    const int step = qMax(tabStopDistance(), 1);
    int stop = columnStop_ > 0 ? columnStop_ : step;
    while (stop <= first) stop += step;
    return stop;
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

void ListBox::replaceEntries(const QStringList& entries, int position) {
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(entries);
        setCurrentRow(position >= 0 && position < count() ? position : -1);
    }
    highlightListPosition();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    handleInput([&] { QListWidget::keyPressEvent(event); });
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // A click on an entry is a selection, the entry already selected included.
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool onEntry = event->button() == Qt::LeftButton && at.isValid();
    handleInput([&] { QListWidget::mousePressEvent(event); }, onEntry && at.row() == currentRow());
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    handleInput([&] { QListWidget::mouseMoveEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    handleInput([&] { QListWidget::mouseReleaseEvent(event); });
}

}  // namespace stepview::ui
