// A drag source for the end-to-end drop test: a small window at the top left of the screen
// that, when pressed, drags the files named on its command line (as file URLs) with the
// system's drag and drop, as a file manager would. The test presses it and moves the pointer
// with xdotool. It says on its standard output what happens, a line each:
//   "ready"            the window is shown
//   "started"          the drag is under way
//   "accepted"         a target under the pointer takes the files
//   "dropped copy" / "dropped none"   how the drag ended; it then hides and stays to answer
//                      the target's requests for the files until it is ended
//   e2e_drag_source FILE...
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class DragSource final : public QLabel {
public:
    explicit DragSource(const QList<QUrl>& urls) : urls_(urls) {
        setWindowTitle(QStringLiteral("StepView drag source"));
        setText(QStringLiteral("drag me"));
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background: yellow"));
        setGeometry(0, 0, 200, 100);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || dragging_) return;
        dragging_ = true;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction) say("accepted");
        });
        say("started");
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        say(done == Qt::CopyAction ? "dropped copy" : "dropped none");
        // The target asks for the files after the drop: the program stays until it is ended,
        // out of sight.
        hide();
    }

private:
    QList<QUrl> urls_;
    bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& file : app.arguments().mid(1))
        urls << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (urls.isEmpty()) {
        std::fprintf(stderr, "usage: e2e_drag_source FILE...\n");
        return 2;
    }
    DragSource source(urls);
    source.show();
    QTimer::singleShot(0, [] { say("ready"); });
    return app.exec();
}
