// The reference the start-up benchmark measures StepView against: a minimal Qt Widgets
// program that shows a fixed-size window with a JPEG background, nothing else.
//
//   reference_window [--hand-over] WxH:first.jpg [WxH:second.jpg]
//
// The key V opens the second window (a plain window with its own background) and closes
// the first, as the main menu opens the viewer. With --hand-over the program reads the
// screen size, starts itself again without that option and ends at once, as a build that
// hands over to the other one does. Start-up events are traced as StepView's are
// (STEPVIEW_STARTUP_TRACE).
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ui/startup_trace.h"

namespace {

struct Window {
    QSize size;
    QString picture;
};

bool parse(const QString& argument, Window* window) {
    const qsizetype colon = argument.indexOf(u':');
    const QStringList size = argument.left(colon).split(u'x');
    if (colon < 0 || size.size() != 2) return false;
    window->size = QSize(size[0].toInt(), size[1].toInt());
    window->picture = argument.mid(colon + 1);
    return window->size.isValid();
}

class ReferenceWindow final : public QWidget {
public:
    ReferenceWindow(const Window& window, std::optional<Window> next) : next_(std::move(next)) {
        setWindowTitle(QStringLiteral("Reference window"));
        setFixedSize(window.size);
        if (!background_.load(window.picture)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(window.picture));
            std::exit(2);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background_);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_V || !next_) return QWidget::keyPressEvent(event);
        auto* second = new ReferenceWindow(*next_, std::nullopt);
        second->show();
        hide();
        deleteLater();
    }

private:
    QPixmap background_;
    std::optional<Window> next_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    stepview::ui::installStartupTrace();
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList arguments = QApplication::arguments().mid(1);
    if (!arguments.isEmpty() && arguments.first() == u"--hand-over") {
        arguments.removeFirst();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || screen->size().isEmpty() ||
            !QProcess::startDetached(QApplication::applicationFilePath(), arguments)) {
            return 2;
        }
        std::fflush(nullptr);
        std::_Exit(0);
    }
    Window first;
    Window second;
    if (arguments.isEmpty() || arguments.size() > 2 || !parse(arguments[0], &first) ||
        (arguments.size() == 2 && !parse(arguments[1], &second))) {
        std::fprintf(stderr,
                     "usage: reference_window [--hand-over] WxH:first.jpg [WxH:second.jpg]\n");
        return 2;
    }
    auto* window = new ReferenceWindow(
        first, arguments.size() == 2 ? std::optional<Window>(second) : std::nullopt);
    window->show();
    return QApplication::exec();
}
