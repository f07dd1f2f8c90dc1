// Writes the button faces, the round icons, the window icon and the splash as PNGs into the
// folder given on the command line and checks their sizes. Exit status 1 on a failed check.
// (The backgrounds are seen on the screens themselves: the screen tests save screenshots.)
// With --icons it writes only the window icon, in every size it is painted in, as an icon
// theme folder: <folder>/16x16/apps/stepview.png and so on (the build installs these).
//
//   QT_QPA_PLATFORM=offscreen stepview-render-assets <folder>
//   QT_QPA_PLATFORM=offscreen stepview-render-assets --icons <folder>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include "assets/assets.h"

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
const QList<QPair<Face, QString>> kFaces{
    {Face::MainMenu, "main_menu"},       {Face::LastLesson, "last_lesson"},
    {Face::NextLesson, "next_lesson"},   {Face::PlayVideo, "play_lesson"},
    {Face::PauseLesson, "pause_lesson"}, {Face::PauseOff, "pause_off"},
    {Face::StopLesson, "stop_lesson"},   {Face::SoundOff, "sound_off"},
    {Face::SoundOn, "sound_on"},         {Face::RotateOne, "rotate_one"},
    {Face::ExitRotate, "exit_rotate"},   {Face::RotateAll, "rotate_all"},
    {Face::SortLesson, "sort_lesson"},   {Face::DeleteLesson, "delete_lesson"},
};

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

    const QIcon icon = applicationIcon();
    for (const int side : {16, 32, 48, 256}) {
        const QPixmap pixmap = icon.pixmap(side, side);
        check(pixmap.size() == QSize(side, side), QStringLiteral("window icon %1").arg(side));
        save(pixmap, dir, QStringLiteral("window_icon_%1").arg(side));
    }

    const QPixmap picture = splash();
    check(picture.size() == kSplashSize, "splash size");
    save(picture, dir, "splash");
}

void renderThemeIcons(const QDir& dir) {
    const QIcon icon = applicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    check(!sizes.isEmpty(), "window icon sizes");
    for (const QSize& size : sizes) {
        const QString folder = QStringLiteral("%1x%2/apps").arg(size.width()).arg(size.height());
        if (!dir.mkpath(folder)) {
            check(false, "create " + dir.filePath(folder));
            continue;
        }
        const QPixmap pixmap = icon.pixmap(size);
        check(pixmap.size() == size, "window icon " + folder);
        save(pixmap, QDir(dir.filePath(folder)), QStringLiteral("stepview"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool themeIcons = argc == 3 && QByteArray(argv[1]) == "--icons";
    if (argc != 2 && !themeIcons) {
        err << "usage: stepview-render-assets [--icons] <folder>" << Qt::endl;
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[argc - 1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "cannot create " << dir.path() << Qt::endl;
        return 2;
    }
    if (themeIcons) {
        renderThemeIcons(dir);
    } else {
        renderFaces(dir);
        renderIcons(dir);
    }
    return failures == 0 ? 0 : 1;
}
