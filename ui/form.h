#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/twips.h"

// A screen's window and its lifecycle. A form is loaded when it is first shown (its load
// handling runs first, inside the show); hiding keeps it loaded with its state; unloading
// runs its unload handling and closes its window. Closing the window with its close button
// unloads the form.
namespace stepview::ui {

class Form : public QWidget {
    Q_OBJECT
public:
    // windowSize is the fixed size of the window's client area.
    Form(const QString& caption, TwipsSize windowSize);

    bool isLoaded() const { return loaded_; }
    // Loads the form where needed, then shows it (centred on the screen the first time).
    void showForm();
    // Makes the window on the display's side, unshown, so that a later showForm() only puts
    // it on the screen. Loads nothing.
    void makeWindowAhead();
    // Hides the form; it stays loaded.
    void hideForm();
    // Runs the unload handling and closes the window. Nothing happens to an unloaded form.
    void unloadForm();

    // Tells whether the program has been asked to end. Once it has, a form that is being
    // loaded is not shown any more. (Only a test's stand-in for ending returns at all.)
    static void setEndingProbe(std::function<bool()> probe);

    // A picture drawn unscaled from the top-left corner of the client area, over white.
    void setBackground(const QPixmap& picture);

    // Where a window's frame stands on a screen's available area: centred, then moved where
    // needed so that the whole client area lies on the area (the frame may then go past its
    // edges), the top of the frame (the title bar) kept on the area where there is room. A
    // client area larger than the area keeps its top-left corner on it. frame and client are
    // in the same coordinates.
    static QPoint framePosition(const QRect& area, const QRect& frame, const QRect& client);

signals:
    void unloaded();
    // The window's first picture is out: emitted once, from the event loop, after the first
    // paint of the window has been sent to the screen. A moment for work that can wait.
    void firstPainted();

protected:
    virtual void onLoad() {}
    virtual void onUnload() {}
    // A key press given to the window, as a character code (Esc is 27).
    virtual void onKeyPress(int charCode) { Q_UNUSED(charCode); }

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A form shows no focus of its own: the keyboard focus coming or going paints nothing
    // again (its picture would be read back in whole for nothing).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPixmap background_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool centred_ = false;
    bool painted_ = false;
    // The frame a window manager adds is known only once the window is on the screen; the
    // window is centred again by its frame then.
    bool frameCentred_ = false;
    void centreOnScreen();
};

}  // namespace stepview::ui
