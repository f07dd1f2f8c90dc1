/*
 * ListBox extends QListWidget so that "first<Tab>second" entries are drawn by TabExpandingDelegate
 * in two columns, the second starting where the list's secondColumnOffset says, so all second
 * columns line up. Input events go through handleInput, which counts nesting in handlingInput_ and
 * holds entryChosen back until the outermost event is handled. A position change made by code
 * reaches rowChanged and emits at once. isCutShort and wholeText decide what viewportEvent shows
 * as a tooltip.
 */
#include "ui/list_box.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <utility>

namespace stepview::ui {

namespace {

// Draws an entry's text with its Tabs expanded; the background, the selection and the focus
// frame are the style's. The last column of an entry too long for the list ends in an
// ellipsis (blanks at its end do not count).
class TabExpandingDelegate final : public QStyledItemDelegate {
public:
    // The list is both the delegate's Qt parent and its source of column stops, so list_ lasts as
    // long as the delegate.
    explicit TabExpandingDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}

    // Where an entry's columns are drawn.
    struct Columns {
        QRect area;         // the whole text area
        QString first;      // the text up to the first Tab, or all of it
        QString last;       // the text after the Tabs (empty without a Tab)
        int lastStart = 0;  // where the last column starts in the area
        bool twoColumns = false;
    };

    Columns columnsOf(const QStyleOptionViewItem& item) const {
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        Columns columns;
        columns.area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const QString& text = item.text;
        const qsizetype tab = text.indexOf(u'\t');
        if (tab < 0) {
            columns.first = text;
            return columns;
        }
        // A run of Tabs counts as one separator: "a\t\tb" gives first "a" and last "b". Later Tabs
        // stay in last, so "a\tb\tc" gives last "b\tc".
        qsizetype second = tab;
        while (second < text.size() && text[second] == u'\t') ++second;
        columns.first = text.left(tab);
        columns.last = text.mid(second);
        // lastStart comes from the list's font metrics, measured from the left of the text area.
        columns.lastStart = list_->secondColumnOffset(text);
        columns.twoColumns = true;
        return columns;
    }

    // The last column as drawn: whole where it fits, otherwise cut with an ellipsis.
    static QString fitted(const QFontMetrics& metrics, const QString& text, int width,
                          bool* cut = nullptr) {
        // Trailing blanks do not count towards the fit. An entry that fits is returned with them,
        // so "abc   " stays whole when "abc" fits.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace()) --end;
        const QString visible = text.left(end);
        const bool tooLong = metrics.horizontalAdvance(visible) > width;
        if (cut) *cut = tooLong;
        return tooLong ? metrics.elidedText(visible, Qt::ElideRight, width) : text;
    }

    // True when the entry's last column does not fit in the list.
    bool isCutShort(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        // A copy, since initStyleOption fills in the model's text and font for this index.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const Columns columns = columnsOf(item);
        const QFontMetrics metrics(item.font);
        bool cut = false;
        if (columns.twoColumns) {
            // The width left after the column stop is what the last column must fit in, as in
            // paint.
            fitted(metrics, columns.last, columns.area.width() - columns.lastStart, &cut);
        } else {
            fitted(metrics, columns.first, columns.area.width(), &cut);
        }
        return cut;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const Columns columns = columnsOf(item);
        // Clearing the text makes the style draw only the background, selection and focus frame;
        // the columns are drawn over them below.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QRect& area = columns.area;
        const QFontMetrics metrics(item.font);
        const bool selected = item.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Keeps a long first column, or one pushed past the area, from spilling outside the item's
        // text area.
        painter->setClipRect(area);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (!columns.twoColumns) {
            painter->drawText(area, flags, fitted(metrics, columns.first, area.width()));
        } else {
            painter->drawText(area, flags, columns.first);
            painter->drawText(area.adjusted(columns.lastStart, 0, 0, 0), flags,
                              fitted(metrics, columns.last, area.width() - columns.lastStart));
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
    // Selects only when the current entry is not already selected, so an already correct highlight
    // is left alone.
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void ListBox::rowChanged() {
    // During input the change is only recorded; handleInput emits once the outermost event is
    // done.
    if (handlingInput_ > 0) {
        positionChanged_ = true;
        return;
    }
    highlightListPosition();
    emit entryChosen(currentRow());
}

template <typename Handle>
void ListBox::handleInput(Handle handle, bool alwaysTell) {
    // Input handled inside other input (a receiver running the event loop, say) only counts the
    // nesting; the outermost call alone reports.
    const bool outer = handlingInput_ == 0;
    if (outer) positionChanged_ = false;
    ++handlingInput_;
    handle();
    --handlingInput_;
    if (!outer) return;
    // The item view moves the list position before it highlights the entry: both are done
    // now. A Ctrl click may have taken the highlight off the entry: it stays on it.
    highlightListPosition();
    // std::exchange clears the flag as it is read, so the next outer input starts from no change.
    if (std::exchange(positionChanged_, false) || alwaysTell) emit entryChosen(currentRow());
}

int ListBox::tabStopDistance() const {
    // Example: an average character width of 7 pixels gives tab stops every 56 pixels.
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
    // qMax guards the loop below against a zero step, which would never end.
    const int step = qMax(tabStopDistance(), 1);
    int stop = columnStop_ > 0 ? columnStop_ : step;
    while (stop <= first) stop += step;
    return stop;
}

bool ListBox::setListPosition(int position) {
    // -1 is allowed and clears the position. A real change goes through currentRowChanged to
    // rowChanged, which emits entryChosen.
    if (position < -1 || position >= count()) return false;
    setCurrentRow(position);
    return true;
}

void ListBox::clearEntries() {
    // Blocks currentRowChanged while clear() drops the current row, so no entryChosen is sent.
    const QSignalBlocker quiet(this);
    clear();
}

void ListBox::replaceEntries(const QStringList& entries, int position) {
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(entries);
        // A position out of range becomes -1 instead of failing.
        setCurrentRow(position >= 0 && position < count() ? position : -1);
    }
    highlightListPosition();
}

bool ListBox::isCutShort(int position) const {
    const QModelIndex index = model()->index(position, 0);
    if (!index.isValid()) return false;
    QStyleOptionViewItem option;
    // Builds the option as the view does for painting, with the entry's visual rect, so the
    // measure matches what paint draws.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // Any other delegate set on the list gives false.
    const auto* delegate = dynamic_cast<const TabExpandingDelegate*>(itemDelegate());
    return delegate && delegate->isCutShort(option, index);
}

QString ListBox::wholeText(int position) const {
    const QListWidgetItem* entry = item(position);
    if (!entry) return {};
    const QString own = entry->data(Qt::ToolTipRole).toString();
    if (!own.isEmpty()) return own;
    const QString text = entry->text();
    // Without a Tab, lastIndexOf gives -1, so the whole text is taken, trimmed.
    return text.mid(text.lastIndexOf(u'\t') + 1).trimmed();
}

bool ListBox::viewportEvent(QEvent* event) {
    // Tooltip events are taken here and always reported handled, so the base view shows no item
    // tooltip of its own.
    if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && isCutShort(index.row())) {
        QToolTip::showText(help->globalPos(), wholeText(index.row()), viewport(),
                           visualRect(index));
    } else if (!toolTip().isEmpty()) {
        QToolTip::showText(help->globalPos(), toolTip(), this);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // Enter is not passed to the base handler, so it neither moves the position nor emits
    // entryChosen.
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
    // A drag with the button held can move the current row, so it goes through handleInput like
    // the press.
    handleInput([&] { QListWidget::mouseMoveEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    handleInput([&] { QListWidget::mouseReleaseEvent(event); });
}

}  // namespace stepview::ui
