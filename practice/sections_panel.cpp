#include "practice/sections_panel.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace stepview::practice {

SectionsPanel::SectionsPanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(QStringLiteral("Sections"), this);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    countdown_ = new QLabel(this);
    layout->addWidget(title);
    layout->addWidget(list_, 1);
    layout->addWidget(countdown_);
    setMinimumWidth(200);

    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit chosen(list_->indexOfTopLevelItem(item)); });
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (filling_ || column != 0) return;
        emit renamed(list_->indexOfTopLevelItem(item), item->text(0));
    });
}

void SectionsPanel::showSections(const QStringList& names, const QStringList& labels, int current) {
    filling_ = true;
    list_->clear();
    for (int n = 0; n < names.size(); ++n) {
        auto* item = new QTreeWidgetItem(list_, {names[n], labels.value(n)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (current >= 0 && current < names.size()) {
        list_->setCurrentItem(list_->topLevelItem(current));
    } else {
        list_->clearSelection();
    }
    filling_ = false;
}

void SectionsPanel::showCountdown(const QString& text) {
    countdown_->setText(text);
}

void SectionsPanel::editName(int index) {
    QTreeWidgetItem* item = list_->topLevelItem(index);
    if (!item) return;
    list_->setCurrentItem(item);
    list_->editItem(item, 0);
    if (QWidget* editor = list_->itemWidget(item, 0)) editor->setFocus();
}

bool SectionsPanel::editing() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item && list_->isPersistentEditorOpen(item, 0);
}

}  // namespace stepview::practice
