// Writes every picture of the program as a PNG into the folder given on the command line,
// together with a few composed previews (faces in their icon row, the menu with its click
// areas outlined), and checks the sizes and the menu lines. Exit status 1 on a failed check.
//
//   QT_QPA_PLATFORM=offscreen stepview-render-assets <folder>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include "assets/assets.h"
#include "assets/reference_layout.h"

using namespace stepview::assets;

namespace {

QTextStream err(stderr);
int failures = 0;

void check(bool ok, const QString& what) {
    if (ok) return;
    err << "FAILED: " << what << Qt::endl;
    ++failures;
}

void save(const QPixmap& pixmap, const QDir& dir, const QString& name) {
    check(pixmap.save(dir.filePath(name + ".png")), "write " + name);
}

// True when `area` holds pixels of the menu's red initials.
bool holdsRedInitial(const QImage& image, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
        }
    }
    return false;
}

const QList<QPair<Face, QString>> kFaces{
    {Face::MainMenu, "main_menu"},       {Face::LastLesson, "last_lesson"},
    {Face::NextLesson, "next_lesson"},   {Face::PlayLesson, "play_lesson"},
    {Face::PauseLesson, "pause_lesson"}, {Face::PauseOff, "pause_off"},
    {Face::StopLesson, "stop_lesson"},   {Face::SoundOff, "sound_off"},
    {Face::SoundOn, "sound_on"},         {Face::RotateOne, "rotate_one"},
    {Face::ExitRotate, "exit_rotate"},   {Face::RotateAll, "rotate_all"},
    {Face::SortLesson, "sort_lesson"},   {Face::DeleteLesson, "delete_lesson"},
};

// Stand-ins for the information screen's labels, to judge the background under them.
void paintInfoLabels(QPainter& p, bool large) {
    struct Stand {
        QRect twips;
        QColor back;
        QColor ink;
        qreal pixels;
        QString text;
    };
    const QColor none(Qt::transparent);
    const QList<Stand> labels =
        large ? QList<Stand>{{{5280, 2520, 8175, 495},
                              Qt::white,
                              Qt::red,
                              27,
                              "    Download Level A Lessons for FREE"},
                             {{3480, 9000, 7935, 375},
                              QColor(0xFF, 0xFF, 0x80),
                              QColor(0x80, 0, 0),
                              15,
                              "Option Buttons Below require the internet"},
                             {{5160, 9600, 2175, 735},
                              QColor(0xFF, 0xC0, 0xC0),
                              Qt::black,
                              15,
                              "Download"},
                             {{7440, 9600, 2055, 735},
                              QColor(0xC0, 0xFF, 0xFF),
                              Qt::black,
                              15,
                              "View Lessons"},
                             {{9600, 9600, 1815, 735},
                              QColor(0xE0, 0xE0, 0xE0),
                              Qt::black,
                              15,
                              "Download"},
                             {{5640, 11040, 3615, 735},
                              QColor(0xFF, 0xC0, 0x80),
                              Qt::black,
                              19,
                              "Corvanta Internet Site"}}
              : QList<Stand>{
                    {{3360, 1680, 8175, 495},
                     Qt::white,
                     Qt::red,
                     27,
                     "    Download Level A Lessons for FREE"},
                    {{2880, 6720, 6135, 375},
                     QColor(0xFF, 0xFF, 0x80),
                     QColor(0x80, 0, 0),
                     12,
                     "Option Buttons Below require the internet"},
                    {{4320, 7200, 1695, 615}, QColor(0xFF, 0xC0, 0xC0), Qt::black, 11, "Download"},
                    {{6120, 7200, 1455, 615},
                     QColor(0xC0, 0xFF, 0xFF),
                     Qt::black,
                     11,
                     "View Lessons"},
                    {{7680, 7200, 1335, 615}, QColor(0xE0, 0xE0, 0xE0), Qt::black, 11, "Download"},
                    {{4560, 8280, 2895, 615},
                     QColor(0xFF, 0xC0, 0x80),
                     Qt::black,
                     16,
                     "Corvanta Internet Site"}};
    for (const Stand& s : labels) {
        const QRect r(s.twips.x() / 15, s.twips.y() / 15, s.twips.width() / 15,
                      s.twips.height() / 15);
        p.fillRect(r, s.back);
        if (s.back != Qt::white) {
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(qRound(s.pixels));
        p.setFont(f);
        p.setPen(s.ink);
        p.drawText(r.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   s.text);
    }
}

void renderScreens(const QDir& dir, QSize size) {
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const bool large = size.width() == 1280;

    const QPixmap menu = menuBackground(size);
    check(menu.size() == size, "menu size " + tag);
    save(menu, dir, "menu_" + tag);
    const reference::MenuLines lines = reference::menuLines(size);
    for (const QRect& r : {lines.view, lines.get, lines.quit}) {
        check(holdsRedInitial(menu.toImage(), r), "menu line under its click area " + tag);
    }
    QPixmap outlined = menu;
    {
        QPainter p(&outlined);
        p.setPen(QPen(Qt::magenta, 1, Qt::DashLine));
        for (const QRect& r : {lines.view, lines.get, lines.quit})
            p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::green, 1, Qt::DashLine));
        p.drawRect(QRect(QPoint(0, 0), reference::clientArea(size)).adjusted(0, 0, -1, -1));
    }
    save(outlined, dir, "menu_" + tag + "_areas");

    const QPixmap info = infoBackground(size);
    check(info.size() == size, "info size " + tag);
    save(info, dir, "info_" + tag);
    QPixmap infoPreview = info;
    {
        QPainter p(&infoPreview);
        const QPoint menuIcon = large ? QPoint(280, 728) : QPoint(184, 544);
        const QPoint docsIcon = large ? QPoint(648, 728) : QPoint(552, 544);
        p.drawPixmap(menuIcon, mainMenuIcon());
        p.drawPixmap(docsIcon, readDocsIcon());
        paintInfoLabels(p, large);
    }
    save(infoPreview, dir, "info_" + tag + "_preview");

    const QPixmap viewer = viewerBackground(size);
    check(viewer.size() == size, "viewer size " + tag);
    save(viewer, dir, "viewer_" + tag);
    QPixmap viewerPreview = viewer;
    {
        QPainter p(&viewerPreview);
        const int top = large ? 912 : 680;
        const QList<int> lefts =
            large ? QList<int>{184, 248, 312, 376, 440, 504, 568, 632, 696, 976, 1144}
                  : QList<int>{80, 144, 208, 272, 336, 400, 464, 528, 592, 744, 912};
        const QList<Face> row{Face::MainMenu,   Face::LastLesson,  Face::NextLesson,
                              Face::PlayLesson, Face::PauseLesson, Face::StopLesson,
                              Face::SoundOff,   Face::RotateOne,   Face::RotateAll,
                              Face::SortLesson, Face::DeleteLesson};
        for (int i = 0; i < row.size(); ++i) p.drawPixmap(lefts[i], top, buttonFace(row[i]));
        p.setPen(QPen(Qt::magenta, 1, Qt::DashLine));
        const reference::ViewerAreas areas = reference::viewerAreas(size);
        p.drawRect(areas.picture.adjusted(0, 0, -1, -1));
        p.drawRect(areas.rightColumn.adjusted(0, 0, -1, -1));
    }
    save(viewerPreview, dir, "viewer_" + tag + "_preview");
}

void renderFaces(const QDir& dir) {
    const int n = kFaces.size();
    QPixmap sheet(n * (kFaceSize + 6) + 6, 3 * kFaceSize + 18 + 6);
    sheet.fill(QColor(0x1A, 0x4A, 0x9E));
    QPainter p(&sheet);
    for (int i = 0; i < n; ++i) {
        const QPixmap face = buttonFace(kFaces[i].first);
        check(face.size() == QSize(kFaceSize, kFaceSize), "face size " + kFaces[i].second);
        save(face, dir, "face_" + kFaces[i].second);
        p.drawPixmap(6 + i * (kFaceSize + 6), 6, face);
    }
    // The first seven again at twice the size, for a closer look.
    for (int i = 0; i < 7; ++i) {
        p.drawPixmap(
            QRect(6 + i * (2 * kFaceSize + 6), kFaceSize + 12, 2 * kFaceSize, 2 * kFaceSize),
            buttonFace(kFaces[i + 7].first));
    }
    p.end();
    save(sheet, dir, "faces_sheet");
}

void renderIcons(const QDir& dir) {
    const QPixmap menu = mainMenuIcon();
    const QPixmap docs = readDocsIcon();
    check(menu.size() == QSize(kRoundIconSize, kRoundIconSize), "main menu icon size");
    check(docs.size() == QSize(kRoundIconSize, kRoundIconSize), "read docs icon size");
    save(menu, dir, "icon_main_menu");
    save(docs, dir, "icon_read_docs");

    const QIcon icon = windowIcon();
    for (const int side : {16, 32, 48, 256}) {
        const QPixmap pixmap = icon.pixmap(side, side);
        check(pixmap.size() == QSize(side, side), QStringLiteral("window icon %1").arg(side));
        save(pixmap, dir, QStringLiteral("window_icon_%1").arg(side));
    }

    const QPixmap picture = splash();
    check(picture.size() == kSplashSize, "splash size");
    save(picture, dir, "splash");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        err << "usage: stepview-render-assets <folder>" << Qt::endl;
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "cannot create " << dir.path() << Qt::endl;
        return 2;
    }
    renderScreens(dir, QSize(1024, 768));
    renderScreens(dir, QSize(1280, 1024));
    renderFaces(dir);
    renderIcons(dir);
    return failures == 0 ? 0 : 1;
}
