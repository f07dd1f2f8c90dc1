/*
 * Lists sections with their labels, relays a click on a row as chosen and the button as takeLoop,
 * and shows the countdown. editName() puts a line edit over a row's name. editor_ holds the open
 * editor, so a second editName() call retires the first, and each editor reports its name once
 * through renamed.
 */
#include "practice/sections_panel.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace stepview::practice {

SectionsPanel::SectionsPanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Its title and countdown read on the view's black.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(QStringLiteral("Sections"), this);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // names are typed by editName()
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    countdown_ = new QLabel(this);
    takeLoop_ = new QPushButton(QStringLiteral("Update from A\u2013B"), this);
    takeLoop_->setFocusPolicy(Qt::NoFocus);
    takeLoop_->setToolTip(QStringLiteral("The section chosen takes the loop's A and B (Shift+N)"));
    layout->addWidget(title);
    layout->addWidget(list_, 1);
    layout->addWidget(takeLoop_);
    layout->addWidget(countdown_);
    setMinimumWidth(200);

    connect(takeLoop_, &QPushButton::clicked, this, &SectionsPanel::takeLoop);
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit chosen(list_->indexOfTopLevelItem(item)); });
}

void SectionsPanel::showSections(const QStringList& names, const QStringList& labels, int current) {
    filling_ = true;
    list_->clear();
    for (int n = 0; n < names.size(); ++n) {
        // A missing label leaves the second column empty.
        new QTreeWidgetItem(list_, {names[n], labels.value(n)});
    }
    // A current out of range leaves no row selected.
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
    // deleteLater frees the old editor once control returns to the event loop, not in the middle
    // of this call.
    if (editor_) editor_->deleteLater();
    list_->setCurrentItem(item);
    auto* editor = new QLineEdit(item->text(0));
    editor_ = editor;
    list_->setItemWidget(item, 0, editor);
    editor->selectAll();
    editor->setFocus();
    // Enter, or the typing left: the name is told once and the editor goes.
    connect(editor, &QLineEdit::editingFinished, this, [this, editor, index] {
        // A replaced editor no longer matches editor_, so a late signal from it is dropped.
        // Clearing editor_ first makes a second editingFinished from the same editor, for Enter
        // and then losing focus, do nothing.
        if (editor_ != editor) return;
        editor_ = nullptr;
        const QString name = editor->text();
        // The item is looked up again by its index, and the editor is taken off only if that row
        // still exists.
        if (QTreeWidgetItem* at = list_->topLevelItem(index)) list_->removeItemWidget(at, 0);
        emit renamed(index, name);
    });
}

bool SectionsPanel::editing() const {
    // This is true from editName() until that editor's editingFinished is handled.
    return !editor_.isNull();
}

}  // namespace stepview::practice
