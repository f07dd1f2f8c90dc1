#pragma once

#include <QListWidget>

#include "ui/twips.h"

// A list box: one line of text per entry, Tabs expanded to the default tab stops (every 8
// average characters of the list's font), never cut short with an ellipsis (a line longer
// than the box runs to its edge). Setting the list position to an entry that does not exist
// changes nothing.
namespace stepview::ui {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent, TwipsRect geometry = {});

    // The default tab stop distance in pixels for the list's font.
    int tabStopDistance() const;

    // The selected entry, 0 for the first, -1 for none.
    int listPosition() const { return currentRow(); }
    // Selects entry position (-1: none). False, and nothing changes, when there is no such
    // entry. A change of the position emits currentRowChanged.
    bool setListPosition(int position);
    // Removes every entry without emitting currentRowChanged.
    void clearEntries();

signals:
    // Enter (Return or the keypad's Enter) pressed while the list has the keyboard focus.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace stepview::ui
