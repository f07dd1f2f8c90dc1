#pragma once

#include <QListWidget>

#include "ui/twips.h"

// A list box: one line of text per entry. An entry of two columns, "first<Tab>second" (one Tab or
// several), shows its second column from the list's column stop, so that the second columns
// of all entries line up whatever the width of the first; a first column that reaches the
// stop pushes its second column on to the next default tab stop (every 8 average characters
// of the list's font). An entry's last column too long for the box ends in an ellipsis, and
// its tooltip then shows the whole text (the entry's own tooltip where it has one, otherwise
// that column); elsewhere the list shows its own tooltip. Setting the list position to an entry
// that does not exist changes nothing. The entry highlighted is always the one at the list
// position.
namespace stepview::ui {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent, TwipsRect geometry = {});

    // The default tab stop distance in pixels for the list's font.
    int tabStopDistance() const;
    // Where an entry's text starts, in pixels from the list's left edge.
    int textLeft() const;
    // Where second columns start, in pixels from the left of an entry's text.
    void setColumnStop(int pixels);
    // Where the second column of entry text starts (-1 for an entry without a Tab).
    int secondColumnOffset(const QString& text) const;

    // The selected entry, 0 for the first, -1 for none.
    int listPosition() const { return currentRow(); }
    // Selects entry position (-1: none). False, and nothing changes, when there is no such
    // entry. A change of the position emits entryChosen.
    bool setListPosition(int position);
    // Removes every entry without emitting entryChosen.
    void clearEntries();
    // True when the entry at position is cut short with an ellipsis.
    bool isCutShort(int position) const;
    // The whole text the tooltip of an entry cut short shows.
    QString wholeText(int position) const;
    // Puts entries in place of those there and selects position (-1: none), without
    // emitting entryChosen.
    void replaceEntries(const QStringList& entries, int position);

signals:
    // The list's selection event: every change of the list position (by code, the keys or
    // the mouse), and a click on the entry already selected. A change made by the mouse or
    // the keys is told once the list has handled that input whole, so that whatever the
    // receiver does meanwhile (a play that handles later clicks) finds the entry highlighted
    // and the list done with the input.
    void entryChosen(int position);
    // Enter (Return or the keypad's Enter) pressed while the list has the keyboard focus.
    void enterPressed();

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Runs the list's own handling of an input event, then tells of the change of position
    // it made (or, with alwaysTell, of the entry it reached).
    template <typename Handle>
    void handleInput(Handle handle, bool alwaysTell = false);
    void rowChanged();
    void highlightListPosition();
    int columnStop_ = 0;
    int handlingInput_ = 0;
    bool positionChanged_ = false;
};

}  // namespace stepview::ui
