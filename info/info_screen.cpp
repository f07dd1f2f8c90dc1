/*
 * Builds the information screen as a form laid out from the profile's info layout, with a
 * background panel centred across the window and kept for panelArea(). The constructor computes
 * the panel from the control rectangles, draws the background once, places the labels and
 * pictures, then wires clicks. The link labels open vendor pages through the shell with
 * store::kInstallRoot and show a red notice when that fails; clicking the notice hides it. The
 * documentation button minimizes the form and opens the readme, the menu button hands over to the
 * profile's return target, and Escape returns to the menu form and discards this screen.
 */
#include "info/info_screen.h"

#include <QUrl>

#include "assets/assets.h"
#include "info/info_layout.h"
#include "program/vendor_site.h"
#include "store/library_paths.h"
#include "ui/look.h"

namespace stepview {

namespace {

const QString kArial = QStringLiteral("Arial");
constexpr int kPanelMargin = 24;

ui::Label* linkButton(QWidget* parent, ui::TwipsRect place, const QString& caption,
                      const QColor& back, const QFont& font, const QString& tooltip) {
    auto* label = new ui::Label(parent, place);
    label->setCaption(caption);
    label->setBackColor(back);
    label->setBorder(true);
    label->setFont(font);
    label->setToolTip(tooltip);
    return label;
}

}  // namespace

QString InfoScreen::pageAddress(const QString& path) {
    return kVendorRoot + path;
}

InfoScreen::InfoScreen(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {
    const InfoLayout& layout = program.profile.info;
    setWindowIcon(assets::windowIcon());
    // box spans the internet note and the outer link buttons, and goes to the background with the
    // panel.
    const QRect box = ui::toPixels(layout.internetNote)
                          .united(ui::toPixels(layout.membersDownloadLink))
                          .united(ui::toPixels(layout.freeDownloadLink));
    // The white panel holds every control with a margin around them, and stands in the middle
    // of the window: as far from its left edge as from its right.
    QRect panel = box.united(ui::toPixels(layout.heading))
                      .united(ui::toPixels(layout.siteLink))
                      .united(ui::toPixels(layout.mainMenuPicture))
                      .united(ui::toPixels(layout.readDocsPicture))
                      .united(ui::toPixels(layout.noInternetNotice))
                      .adjusted(-kPanelMargin, -kPanelMargin, kPanelMargin, kPanelMargin);
    // The gap is the smaller of the panel's left and right margins, never below 0, and both edges
    // are then set to it. For a window 800 wide and a panel from 100 to 650, the right margin is
    // 800 - 1 - 650 = 149, so the gap is 100 and the panel becomes 100 to 699. A panel wider than
    // the window gets a gap of 0 and spans the full width.
    const int gap = qMax(0, qMin(panel.left(), width() - 1 - panel.right()));
    panel.setLeft(gap);
    panel.setRight(width() - 1 - gap);
    // Kept so that panelArea() reports the same rectangle the background is drawn with.
    panel_ = panel;
    setBackground(assets::infoBackground(program.profile.designScreen(), size(), panel, box,
                                         layout.backgroundInternetNote));

    heading = new ui::Label(this, layout.heading);
    heading->setCaption(QStringLiteral("    Download Level A Lessons for FREE"));
    heading->setForeColor(Qt::red);
    heading->setBackColor(Qt::white);
    heading->setFont(ui::classicFont(kArial, 20.25));

    internetNote = new ui::Label(this, layout.internetNote);
    internetNote->setCaption(QString(30, u' ') +
                             QStringLiteral("Option Buttons Below require the internet"));
    internetNote->setForeColor(QColor(0x80, 0x00, 0x00));
    internetNote->setBackColor(QColor(0xFF, 0xFF, 0x80));
    internetNote->setBorder(true);
    internetNote->setFont(ui::classicFont(kArial, layout.internetNotePoints));

    // One bold font at the layout's link size serves the three lesson links; the site link takes
    // its own size and weight.
    const QFont linkFont = ui::classicFont(kArial, layout.linkPoints, true);
    membersDownloadLink = linkButton(
        this, layout.membersDownloadLink, layout.membersDownloadCaption, QColor(0xFF, 0xC0, 0xC0),
        linkFont, QStringLiteral("Members Online Login to download Lessons"));
    membersLessonsLink = linkButton(this, layout.membersLessonsLink, layout.membersLessonsCaption,
                                    QColor(0xC0, 0xFF, 0xFF), linkFont,
                                    QStringLiteral("View Lessons available to Members"));
    freeDownloadLink =
        linkButton(this, layout.freeDownloadLink, layout.freeDownloadCaption,
                   QColor(0xE0, 0xE0, 0xE0), linkFont, QStringLiteral("Download FREE Lessons"));
    // The caption is the layout's lead text, then the layout's count of blanks, then the vendor
    // host.
    siteLink = linkButton(this, layout.siteLink,
                          layout.siteLinkLead + QString(layout.siteLinkGap, u' ') + kVendorHost,
                          QColor(0xFF, 0xC0, 0x80),
                          ui::classicFont(kArial, layout.siteLinkPoints, layout.siteLinkBold),
                          QStringLiteral("Visit our internet site. ") + kVendorHost);

    // Each icon picture lies under its click label.
    mainMenuPicture = new ui::Picture(this, layout.mainMenuPicture);
    mainMenuPicture->setPicture(assets::mainMenuIcon());
    mainMenuButton = new ui::Label(this, layout.mainMenuButton);
    mainMenuButton->setToolTip(QStringLiteral("Return to Main Menu"));
    readDocsPicture = new ui::Picture(this, layout.readDocsPicture);
    readDocsPicture->setPicture(assets::readDocsIcon());
    readDocsButton = new ui::Label(this, layout.readDocsButton);
    readDocsButton->setToolTip(QStringLiteral("readDocsButton Documentation"));

    noInternetNotice = new ui::Label(this, layout.noInternetNotice);
    noInternetNotice->setCaption(
        QStringLiteral(" Sorry unable to connect to the      internet. Click here to continue."));
    noInternetNotice->setForeColor(Qt::white);
    noInternetNotice->setBackColor(Qt::red);
    noInternetNotice->setBorder(true);
    noInternetNotice->setFont(ui::classicFont(QStringLiteral("MS Sans Serif"), 12));
    // Starts hidden: openPage shows it when the shell cannot open a page, and clicking it hides it
    // again.
    noInternetNotice->setVisible(false);

    connect(freeDownloadLink, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/memglimmet/download.htm")); });
    connect(membersDownloadLink, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/memglimmet/indexp.htm")); });
    connect(membersLessonsLink, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/memglimmet/glimmetlist.htm")); });
    connect(siteLink, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/index.html")); });
    connect(readDocsButton, &ui::Label::clicked, this, &InfoScreen::readDocumentation);
    connect(mainMenuButton, &ui::Label::clicked, this, &InfoScreen::returnToMenu);
    connect(noInternetNotice, &ui::Label::clicked, this,
            [this] { noInternetNotice->setVisible(false); });
}

void InfoScreen::openPage(const QString& path) {
    // A false return from openUrl reveals the notice; a success leaves it as it was.
    if (!program_.os.shell.openUrl(QUrl(pageAddress(path)), store::kInstallRoot)) {
        noInternetNotice->setVisible(true);
    }
}

void InfoScreen::readDocumentation() {
    program_.os.shell.minimize(this);
    // The form is minimized first; the readme is then opened with store::kInstallRoot as the
    // second argument.
    program_.os.shell.openFile(store::kReadmePath, store::kInstallRoot);
}

void InfoScreen::returnToMenu() {
    program_.startAndEnd(program_.profile.menuReturnTarget);
}

// Only character code 27, Escape, acts. The menu form is shown before this one hides, and
// endOnUnload is cleared before unloadForm is called, so the flag is already false when unloading
// runs; the screen entry is discarded last.
void InfoScreen::onKeyPress(int charCode) {
    if (charCode != 27) return;
    program_.screens->form(ScreenId::Menu).showForm();
    hideForm();
    program_.endOnUnload = false;
    unloadForm();
    program_.screens->discard(ScreenId::Information);
}

// Defers to endOnUnloadTest, which the Escape path prepares by clearing endOnUnload first.
void InfoScreen::onUnload() {
    program_.endOnUnloadTest();
}

}  // namespace stepview
